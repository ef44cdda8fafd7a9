// BMP files: the image with the current palette, 8-bit, uncompressed.
#pragma once
#include <string>

namespace pixloom {

struct Program;

// Writes ImageBuffer to p.ImagePath (which becomes the name actually written).
void SaveImageFile(Program& p);
// Reads a BMP file into ImageBuffer and its colours into the palette table.
void LoadImageFile(Program& p, const std::string& path);

// The name SaveImageFile writes for path: the last component in upper case, with
// ".BMP" appended unless that component already contains it; folders stay as given.
std::string BitmapFileName(const std::string& path);

}  // namespace pixloom
