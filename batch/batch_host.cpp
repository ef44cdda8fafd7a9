#include "batch/batch_host.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/readable_text.h"
#include "base/stop_signals.h"
#include "program/script.h"

namespace pixloom {
namespace {

constexpr char kInterruptNote[] = "\nStopping after the work in progress (Ctrl-C again to quit at once)\n";
constexpr char kTerminateNote[] = "\nStopping after the work in progress (a second signal quits at once)\n";

}  // namespace

void BatchHost::InstallInterruptHandler() { StopSignals::Install(kInterruptNote, kTerminateNote); }

bool BatchHost::Interrupted() { return StopSignals::Received() != 0; }
void BatchHost::SetInterrupted(bool on) { StopSignals::SetReceived(on ? SIGINT : 0); }

MessageAnswer BatchHost::ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons,
                                     MessageIcon icon) {
    (void)icon;
    EndProgress();
    // Paths and names in messages come from the script: a control character in them is
    // written escaped, so it cannot act on the terminal.
    std::string line = TerminalText(caption, false);
    line += ": ";
    std::string flat(text);
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    line += TerminalText(flat, true);
    // A question takes its default answer, the first button.
    MessageAnswer answer = MessageAnswer::Ok;
    if (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel)
        answer = MessageAnswer::Yes;
    if (buttons == MessageButtons::YesNoDefaultNo) answer = MessageAnswer::No;
    if (buttons == MessageButtons::Ok)
        errorShown_ = true;  // only failures are reported this way
    else
        line += answer == MessageAnswer::Yes ? " [Yes]" : answer == MessageAnswer::No ? " [No]" : " [OK]";
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), err_);
    std::fflush(err_);
    return answer;
}

MessageAnswer BatchHost::ShowFileError(std::string_view text, std::string_view caption, MessageIcon icon,
                                       int reason) {
    if (reason == 0) return ShowMessage(text, caption, MessageButtons::Ok, icon);
    return ShowMessage(std::string(text) + ": " + std::strerror(reason), caption, MessageButtons::Ok, icon);
}

void BatchHost::LineIgnored(const ScriptState& s, const IgnoredLine& line) {
    if (quiet_ && !s.strict) return;
    EndProgress();
    const std::string text = TerminalText(DescribeIgnoredLine(s.name, line, s.strict), true) + "\n";
    std::fwrite(text.data(), 1, text.size(), err_);
    std::fflush(err_);
}

// Rows are counted only while a full image is made: the preview is no work of a
// script, and the display is also opened to show a loaded picture.
void BatchHost::GenerationStarted(BufferId buffer, int width, int height) {
    (void)width;
    generating_ = buffer == BufferId::Image;
    rows_ = height;
    done_ = -1;
    started_ = Clock::now();
}

void BatchHost::RowsPlotted(int first, int last, int done) {
    (void)first;
    (void)last;
    if (!generating_) return;
    if (done >= 0) done_ = done;
    if (progress_) ShowProgress(false);
}

void BatchHost::GenerationEnded(bool stopped) {
    (void)stopped;
    generating_ = false;
}

InputEvent BatchHost::TakeInput(AbortMode mode) {
    (void)mode;
    // Like one press of Esc: the work under way stops where it checks, and what it
    // does after its stop (Bubbles and Circles render the discs placed so far) is not
    // cut short. The script then ends through ScriptStopRequested.
    if (Interrupted() && !escapeGiven_) {
        escapeGiven_ = true;
        return {InputEvent::Kind::KeyDown, InputEvent::Escape, 0};
    }
    return {};
}

void BatchHost::FocusMainWindow() {
    if (progress_ && frames_ == 0) EndProgress();
}

void BatchHost::FrameStarted(int frame, int count) {
    frame_ = frame;
    frames_ = count;
    if (progress_) ShowProgress(true);
}

void BatchHost::LoopEnded() {
    frame_ = frames_ = 0;
    EndProgress();
}

void BatchHost::LoopPlanned(const std::string& note, bool replaysInFull) {
    if (dryOut_) {
        std::fprintf(dryOut_, "# %s\n", TerminalText(note, false).c_str());
        return;
    }
    if (!replaysInFull || fullReplayTold_ || quiet_) return;
    fullReplayTold_ = true;
    EndProgress();
    std::fprintf(err_, "pixloom-batch: %s\n", TerminalText(note, false).c_str());
    std::fflush(err_);
}

void BatchHost::Note(const std::string& text) {
    if (quiet_) return;
    EndProgress();
    std::fprintf(err_, "pixloom-batch: %s\n", TerminalText(text, false).c_str());
    std::fflush(err_);
}

void BatchHost::WouldWrite(const std::string& path) {
    // A name from the script may hold anything: written escaped, as in every message.
    if (dryOut_ && named_.insert(path).second)
        std::fprintf(dryOut_, "%s\n", TerminalText(path, false).c_str());
}

void BatchHost::ShowProgress(bool force) {
    const Clock::time_point now = Clock::now();
    if (!force) {
        // Rows only for a generation that takes a while, and not too often.
        if (now - started_ < std::chrono::milliseconds(300)) return;
        if (now - lastShown_ < std::chrono::milliseconds(100)) return;
    }
    lastShown_ = now;
    std::string line = "\r";
    if (frames_ > 0) line += "frame " + std::to_string(frame_) + " of " + std::to_string(frames_);
    if (generating_ && !force) {
        if (frames_ > 0) line += ", ";
        if (done_ >= 0)
            line += "row " + std::to_string(done_) + " of " + std::to_string(rows_);
        else
            line += "working";  // a generator that cannot say how far it has got
    }
    line += "\033[K";
    std::fwrite(line.data(), 1, line.size(), err_);
    std::fflush(err_);
    lineShown_ = true;
}

void BatchHost::EndProgress() {
    if (!lineShown_) return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    lineShown_ = false;
}

}  // namespace pixloom
