// Keeping a running script's files in its folder (WriteConfinement): a file is inside
// when its path, made absolute and with `..` and links resolved as the writer will
// resolve them, lies below the folder of the script.
#pragma once
#include <string>

namespace pixloom {

struct Program;

// The folder of the script at path, resolved; what RunScript confines to.
std::string ConfinementFolder(const std::string& scriptPath);

// Whether the running script may write path: anywhere when it is not confined;
// otherwise inside its folder, or outside it once the user has said Yes (Ask) to a file
// in the same folder. A refusal (No, or Refuse's message) stops the script, and every
// write after it is refused without asking.
bool ConfinementAllows(Program& p, const std::string& path);

}  // namespace pixloom
