// Ctrl-C or SIGTERM while the files are copied: the Installing dialog's "&Quit", in the
// window and unattended alike. While an InterruptAsQuit lives, the signal only sets a
// flag the copy reads between blocks; a second signal before the first was taken ends
// the program at once, its part-written file removed (base/stop_signals.h).
#pragma once

namespace install {

class InterruptAsQuit {
public:
    // again: each signal taken is a new request (the window asks each time); otherwise a
    // signal after the first one taken also ends the program at once.
    explicit InterruptAsQuit(bool again);
    ~InterruptAsQuit();
    InterruptAsQuit(const InterruptAsQuit&) = delete;
    InterruptAsQuit& operator=(const InterruptAsQuit&) = delete;
};

// True once after each signal.
bool TakeInterrupt();
// The first signal taken while the setup ran (SIGINT or SIGTERM), or 0.
int InterruptSignal();

}  // namespace install
