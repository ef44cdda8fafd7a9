// install --unattended: the whole setup without a window.
#pragma once
#include "install/command_line.h"

namespace install {

// Returns the exit code: 0 when the setup succeeded, 1 when it did not, 2 for an option
// the script cannot take.
int RunUnattended(Options options);

}  // namespace install
