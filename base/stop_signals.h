// Ctrl-C (SIGINT) and SIGTERM as a request to stop, for the programs that run without a
// window: the first signal only sets a flag that the work reads where it can stop (and
// writes a note on stderr); a second one removes the temporary files being written
// (base/temporary_files.h) and ends the program at once, with status 128 + its number.
#pragma once
#include <atomic>

namespace pixloom {

class StopSignals {
public:
    // Takes SIGINT and SIGTERM until Restore; the note for the first signal (either may
    // be empty) is written on stderr when it arrives.
    static void Install(const char* interruptNote, const char* terminateNote);
    static void Restore();

    // The first signal taken (SIGINT or SIGTERM), or 0. One relaxed load: cheap enough
    // for every abort check.
    static int Received() { return received_.load(std::memory_order_relaxed); }
    // The exit status the signal taken calls for (130 or 143), or 0.
    static int ExitStatus();
    // For tests: as if sig had arrived once (0 clears it).
    static void SetReceived(int sig);
    // The handler itself.
    static void OnSignal(int sig);

private:
    static std::atomic<int> received_;
};

}  // namespace pixloom
