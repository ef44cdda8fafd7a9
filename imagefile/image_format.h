// The formats pictures are written in. BMP is the program's own; PNG is written as a
// palette PNG holding the same indices and colours.
#pragma once
#include <string>
#include <string_view>

namespace pixloom {

enum class ImageFormat { Bmp, Png };

// ".BMP" or ".PNG": what the name mend appends.
inline const char* ImageExtension(ImageFormat f) { return f == ImageFormat::Png ? ".PNG" : ".BMP"; }

// "BMP" or "PNG" (any case) to a format; false for anything else.
bool ParseImageFormat(std::string_view name, ImageFormat& out);

}  // namespace pixloom
