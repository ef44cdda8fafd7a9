/*
 * Turns the first SIGINT or SIGTERM into a stored number that the work polls, and the next one
 * into an immediate exit: OnSignal takes a nonzero received_ to mean that a stop was already asked
 * for.
 */
#include "base/stop_signals.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "base/temporary_files.h"

namespace pixloom {

std::atomic<int> StopSignals::received_{0};
static_assert(std::atomic<int>::is_always_lock_free);

namespace {

const char* interruptNote = "";
const char* terminateNote = "";
struct sigaction previousInterrupt {
}, previousTerminate{};
bool installed = false;

}  // namespace

void StopSignals::OnSignal(int sig) {
    // The two signals share one flag, so SIGTERM after SIGINT also ends the program. _exit runs no
    // destructors or atexit handlers, which could not run safely inside a handler.
    if (received_.load() != 0) {
        RemoveTemporaryFiles();
        _exit(128 + sig);
    }
    received_.store(sig);
    const char* note = sig == SIGTERM ? terminateNote : interruptNote;
    const ssize_t ignored = ::write(STDERR_FILENO, note, std::strlen(note));
    (void)ignored;
}

extern "C" void PixloomStopSignal(int sig) { StopSignals::OnSignal(sig); }

void StopSignals::Install(const char* onInterrupt, const char* onTerminate) {
    interruptNote = onInterrupt ? onInterrupt : "";
    terminateNote = onTerminate ? onTerminate : "";
    struct sigaction sa {};
    sa.sa_handler = PixloomStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // Only the first Install saves the old actions; a repeat would record this handler as the
    // previous one, and Restore would put it back.
    sigaction(SIGINT, &sa, installed ? nullptr : &previousInterrupt);
    sigaction(SIGTERM, &sa, installed ? nullptr : &previousTerminate);
    installed = true;
}

void StopSignals::Restore() {
    if (!installed) return;
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    installed = false;
}

int StopSignals::ExitStatus() {
    const int sig = Received();
    return sig == 0 ? 0 : 128 + sig;
}

void StopSignals::SetReceived(int sig) { received_.store(sig); }

}  // namespace pixloom
