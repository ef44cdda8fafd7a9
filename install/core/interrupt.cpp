// Ctrl-C taken as a request to quit the copy.
#include "install/core/interrupt.h"

#include <atomic>

namespace install {
namespace {

std::atomic<bool> interrupted{false};
extern "C" void OnInterrupt(int) { interrupted = true; }

}  // namespace

InterruptAsQuit::InterruptAsQuit() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_);
}

InterruptAsQuit::~InterruptAsQuit() {
    sigaction(SIGINT, &previous_, nullptr);
    interrupted = false;
}

bool TakeInterrupt() { return interrupted.exchange(false); }

}  // namespace install
