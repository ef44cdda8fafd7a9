// The names of the files the program writes for the user: pictures and the script
// handed to the text editor.
#pragma once
#include <string>
#include <string_view>

namespace pixloom {

// The last component of path in upper case, with extension (".BMP", ".PXS") appended
// when the upper-cased component does not contain it; the folders stay as written.
std::string WrittenFileName(const std::string& path, std::string_view extension);

}  // namespace pixloom
