// A script named on the desktop program's command line (what a file manager starts for
// a .pxs) runs in its own folder: the names in it are the script's neighbours, wherever
// the launcher started the program.
#pragma once
#include <string>

namespace pixloom::shell {

// Makes the script's folder the working folder and returns the script's absolute path;
// returns script unchanged (and changes nothing) for "", "-" or a folder that cannot be
// entered.
std::string EnterScriptFolder(const std::string& script);

}  // namespace pixloom::shell
