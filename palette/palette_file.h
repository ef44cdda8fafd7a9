// Palette files (.pal): a 16-bit entry count, then red, green, blue per entry.
#pragma once
#include <string>

namespace pixloom {

struct Program;

// Each returns true when the file was read or written.
bool LoadPaletteFile(Program& p, const std::string& path);
bool SavePaletteFile(Program& p, const std::string& path);

}  // namespace pixloom
