// Ctrl-C and SIGTERM taken as a request to quit the copy.
#include "install/core/interrupt.h"

#include <csignal>

#include "base/stop_signals.h"

namespace install {
namespace {

using pixloom::StopSignals;

bool askAgain = false;
bool taken = false;
int firstSignal = 0;

}  // namespace

InterruptAsQuit::InterruptAsQuit(bool again) {
    askAgain = again;
    taken = false;
    // Cleared before Install, so a signal that arrives once the handlers are in place is not wiped
    // out.
    StopSignals::SetReceived(0);
    StopSignals::Install("", "");
}

InterruptAsQuit::~InterruptAsQuit() {
    StopSignals::Restore();
    StopSignals::SetReceived(0);
}

bool TakeInterrupt() {
    const int sig = StopSignals::Received();
    if (sig == 0 || taken) return false;
    if (firstSignal == 0) firstSignal = sig;
    // Clearing the flag makes the next signal a fresh request. Otherwise the flag stays set, and
    // taken makes further calls return false.
    if (askAgain)
        StopSignals::SetReceived(0);
    else
        taken = true;
    return true;
}

int InterruptSignal() { return firstSignal; }

}  // namespace install
