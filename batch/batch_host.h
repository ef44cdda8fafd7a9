// The Host of pixloom-batch: no window. Messages go to stderr as "Caption: text",
// questions take their default answer, Ctrl-C acts as Esc, and on a terminal the
// frames of a loop and the rows of a long generation are shown as progress.
#pragma once
#include <chrono>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>

#include "engine/headless_host.h"
#include "program/script_state.h"

namespace pixloom {

class BatchHost final : public HeadlessHost, public ScriptObserver {
public:
    // progress: show progress on err (only when it is a terminal).
    BatchHost(std::FILE* err, bool progress) : err_(err), progress_(progress) {}

    // Ctrl-C and SIGTERM: the first asks the work under way to stop, the second ends
    // the program at once (the temporary file being written removed).
    static void InstallInterruptHandler();
    static bool Interrupted();
    // For tests: as if Ctrl-C had been pressed once (or the flag cleared).
    static void SetInterrupted(bool on);

    // Quiet: no warnings about ignored lines and no notes (errors are still shown).
    void SetQuiet(bool quiet) { quiet_ = quiet; }

    // True once a message that reports a failure was shown.
    bool ErrorShown() const { return errorShown_; }
    // Removes the progress line, if one is shown.
    void EndProgress();

    MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons,
                              MessageIcon icon) override;
    // The message, then the system's reason: "...: No such file or directory".
    MessageAnswer ShowFileError(std::string_view text, std::string_view caption, MessageIcon icon,
                                int reason) override;
    InputEvent TakeInput(AbortMode mode) override;
    void GenerationStarted(BufferId buffer, int width, int height) override;
    void RowsPlotted(int first, int last, int done) override;
    void GenerationEnded(bool stopped) override;
    bool ScriptStopRequested() override { return Interrupted(); }
    bool StopPending() override { return Interrupted() && !escapeGiven_; }
    bool KeepsUndo() const override { return false; }
    void FocusMainWindow() override;

    void FrameStarted(int frame, int count) override;
    void LoopEnded() override;
    // A slice that replays frames in full says so once, on stderr; a dry run prints
    // every loop's note on out, after a "#".
    void LoopPlanned(const std::string& note, bool replaysInFull) override;
    // A dry run prints each file once, on out.
    void WouldWrite(const std::string& path) override;
    void Note(const std::string& text) override;
    void SetDryRunOutput(std::FILE* out) { dryOut_ = out; }
    // "script.pxs:3: warning: ignored ..." on stderr ("error" when it ends a strict run).
    void LineIgnored(const ScriptState& s, const IgnoredLine& line) override;

private:
    using Clock = std::chrono::steady_clock;
    void ShowProgress(bool force);

    std::FILE* err_;
    bool progress_;
    bool errorShown_ = false;
    bool quiet_ = false;
    bool escapeGiven_ = false;  // the one Escape a Ctrl-C gives the work under way
    bool lineShown_ = false;

    // Progress of the running loop and generation.
    int frame_ = 0, frames_ = 0;
    bool generating_ = false;   // a full image is being made
    int rows_ = 0, done_ = -1;  // its height, and how many rows' worth are done (-1: unknown)

    std::FILE* dryOut_ = nullptr;
    bool fullReplayTold_ = false;
    std::set<std::string> named_;
    Clock::time_point started_{}, lastShown_{};
};

}  // namespace pixloom
