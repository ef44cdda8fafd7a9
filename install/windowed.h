// install in its window: the start-up with its message boxes, the setup window, and the
// setup sequence run from the window's event loop.
#pragma once
#include "install/command_line.h"

namespace install {

class SetupWindow;
struct Setup;

// The program in the window; returns the exit code (0 also for a second instance or a
// missing script, after their message boxes; 2 when there is no display to open).
int RunWindowed(int argc, char** argv, const Options& options);

// Shows window over the screen, runs the setup sequence once the window is up, and
// returns when the sequence is over. setup's host must be a WindowHost on window.
void RunSetupInWindow(Setup& setup, SetupWindow& window);

}  // namespace install
