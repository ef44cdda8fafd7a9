// BMP files: the image with the current palette, 8-bit, uncompressed.
#pragma once
#include <string>

#include "imagefile/image_format.h"

namespace pixloom {

struct Program;

// Writes ImageBuffer to p.ImagePath (which becomes the name actually written), in the
// format and at the scale the scripts chose (p.imageFormat, p.imageScale), or in the
// ones given: each pixel written scale x scale times. False when nothing was written
// (the user has been told, or declined to overwrite).
bool SaveImageFile(Program& p);
bool SaveImageFile(Program& p, ImageFormat format, int scale = 1);
// Reads a BMP file (or a palette PNG) into ImageBuffer and its colours into the palette
// table. Nothing happens while a generation runs.
void LoadImageFile(Program& p, const std::string& path);

// The name SaveImageFile writes for path: the last component in upper case, with
// ".BMP" (".PNG") appended unless that component already contains it; folders stay as
// given.
std::string ImageFileName(const std::string& path, ImageFormat format);
std::string BitmapFileName(const std::string& path);

}  // namespace pixloom
