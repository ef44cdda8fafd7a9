/*
 * Both functions ignore their arguments and return false.
 */
#include "palette/palette_file.h"

namespace pixloom {

bool LoadPaletteFile(Program&, const std::string&) { return false; }
bool SavePaletteFile(Program&, const std::string&) { return false; }

}  // namespace pixloom
