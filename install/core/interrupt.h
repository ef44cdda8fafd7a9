// Ctrl-C while the files are copied: the Installing dialog's "&Quit", in the window and
// unattended alike. While an InterruptAsQuit lives, SIGINT only sets a flag.
#pragma once
#include <csignal>

namespace install {

class InterruptAsQuit {
public:
    InterruptAsQuit();
    ~InterruptAsQuit();
    InterruptAsQuit(const InterruptAsQuit&) = delete;
    InterruptAsQuit& operator=(const InterruptAsQuit&) = delete;

private:
    struct sigaction previous_ {};
};

// True once after each Ctrl-C.
bool TakeInterrupt();

}  // namespace install
