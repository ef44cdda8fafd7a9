// Palette files (.pal): a 16-bit entry count, then red, green, blue per entry.
#pragma once
#include <string>

namespace pixloom {

struct Program;

// Each returns true when the file was read or written.
//
// Loading reads at most 232 entries and never more than ColorCount; entries the file
// does not hold (a smaller count, or a file that ends early) keep their colours, and
// no flags byte changes.
bool LoadPaletteFile(Program& p, const std::string& path);
// Saving asks before replacing an existing file, except while a script runs, and
// replaces it only once the new file is complete.
bool SavePaletteFile(Program& p, const std::string& path);

}  // namespace pixloom
