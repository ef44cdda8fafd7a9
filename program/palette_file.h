// Palette files. The program's own (.pal): a 16-bit entry count, then red, green,
// blue per entry. Beside it the formats of palette_formats.h, found by their content
// when read and chosen by the file's extension when written.
#pragma once
#include <string>

#include "engine/host.h"

namespace pixloom {

struct Program;

// The file question of the palette commands and the editor: the program's own
// files first, then the other formats.
FileQuestion PaletteFileQuestion(const std::string& title, const std::string& start);

// Each returns true when the file was read or written.
//
// Loading reads at most 232 entries and never more than ColorCount; entries the file
// does not hold (a smaller count, or a file that ends early) keep their colours, and
// no flags byte changes. A file of another format that cannot be read is reported and
// changes nothing; one with more colours than are read says so.
bool LoadPaletteFile(Program& p, const std::string& path);
// Saving asks before replacing an existing file, except while a script runs, and
// replaces it only once the new file is complete.
bool SavePaletteFile(Program& p, const std::string& path);

}  // namespace pixloom
