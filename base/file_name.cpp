/*
 * Upper-cases only the last path component and completes its extension: with ".BMP", both
 * "out/pic" and "out/pic.bmp" give "out/PIC.BMP".
 */
#include "base/file_name.h"

#include "base/number_text.h"

namespace pixloom {

std::string WrittenFileName(const std::string& path, std::string_view extension) {
    const size_t slash = path.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = ToUpperAscii(std::string_view(path).substr(start));
    if (name.find(extension) == std::string::npos) name += extension;
    return path.substr(0, start) + name;
}

}  // namespace pixloom
