/*
 * Decides, for a run limited to a slice of frames, which frames of each animation loop are
 * written, replayed or left out, and keeps the loop's frame list. SliceProblemBeforeRun scans the
 * script text first and refuses a slice that cannot work. During the run each loop builds a
 * LoopPlan, asks it for an action per frame, passes that to GenerateFrame and then to
 * FrameList::EndFrame, and ends with FrameList::Close. The counters in p.script.slice gather over
 * all loops, and SliceProblem reads them after the script.
 */
#include "program/frame_slice.h"

#include <algorithm>
#include <filesystem>

#include "base/number_text.h"
#include "base/replacing_file.h"
#include "engine/function_list.h"
#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/bmp_file.h"
#include "program/script.h"
#include "program/script_confinement.h"
#include "program/script_file.h"

namespace pixloom {
namespace {

constexpr int kMostFrames = 32767;  // FrameCount is a 16-bit number

constexpr const char* kRangeForms = "FIRST-LAST, N or FIRST-";

// A frame number: 1 .. kMostFrames, digits only.
bool FrameNumberText(std::string_view text, int& value, std::string& error) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        error = "\"" + std::string(text) + "\" is not a frame number";
        return false;
    }
    // Leading zeros go first so that the length test bounds what std::stoi sees: "00012" becomes
    // "12", and five digits cannot overflow an int. A text of zeros only leaves nothing, and the
    // "0" put in front makes it 0, which is refused below.
    const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    if (digits.size() > 5 || std::stoi("0" + std::string(digits)) > kMostFrames) {
        error = "a loop has at most " + std::to_string(kMostFrames) + " frames";
        return false;
    }
    value = std::stoi("0" + std::string(digits));
    if (value < 1) {
        error = "frames are numbered from 1";
        return false;
    }
    return true;
}

std::string Frames(int a, int b) {
    return a == b ? "frame " + std::to_string(a) : "frames " + std::to_string(a) + "-" + std::to_string(b);
}

// Whether a generation of function n, in the current plot mode, leaves a picture that
// owes nothing to the one before it; if not, why.
bool LeavesItsOwnPicture(const Program& p, int n, std::string& why) {
    if (!IsFunction(n) || p.Module(n) == nullptr) {
        why = "a frame generates nothing there and keeps the picture before it";
        return false;
    }
    // Repaints passes in every plot mode and Layers in none. Replaces passes only in the Normal
    // mode, since the other modes combine new pixels with the old picture.
    switch (p.pictureUse[static_cast<size_t>(n)]) {
    case PictureUse::Repaints: return true;
    case PictureUse::Layers:
        why = std::string(FunctionName(n)) + " builds on the picture before it";
        return false;
    case PictureUse::Replaces: break;
    }
    const int mode = p.settings.PlotMode;
    if (mode == static_cast<int>(PlotKind::Normal)) return true;
    const std::string modeName = mode >= 0 && mode < kPlotKinds
                                     ? std::string(kPlotKindNames[static_cast<size_t>(mode)].menu)
                                     : std::to_string(mode);
    why = std::string(FunctionName(n)) + " in plot mode " + modeName + " combines with the picture before it";
    return false;
}

}  // namespace

// The text is split at its first dash. "5" gives 5 and 5, "5-" leaves last at 0 for an open end,
// and "-5" fails on its empty first number. "3-5-7" fails too, because "5-7" is not a number. A
// typed 0 is refused, so last is 0 only for the open form. The outputs are set only on success.
bool ParseFrameRange(std::string_view text, int& first, int& last, std::string& error) {
    if (text.empty()) {
        error = "a frame or a range of frames is needed (" + std::string(kRangeForms) + ")";
        return false;
    }
    const size_t dash = text.find('-');
    int a = 0, b = 0;
    std::string why;
    const bool ok = FrameNumberText(text.substr(0, dash), a, why) &&
                    (dash == std::string_view::npos || dash + 1 == text.size() ||
                     FrameNumberText(text.substr(dash + 1), b, why));
    if (!ok) {
        error = "\"" + std::string(text) + "\" is not a range of frames (" + kRangeForms + "): " + why;
        return false;
    }
    if (dash == std::string_view::npos) b = a;  // one frame
    if (b != 0 && b < a) {
        error = "\"" + std::string(text) + "\" ends before it starts";
        return false;
    }
    first = a;
    last = b;
    return true;
}

// Relies on the counters filled in by LoopPlan during a run, or by the scan before it. Without an
// active slice there is never a problem to report.
std::string SliceProblem(const ScriptState& s) {
    const FrameSlice& f = s.slice;
    if (!f.active || f.reached) return {};
    if (f.loops == 0) return "the script has no animation loop (!AnimLoop or !MultiAnimLoop)";
    return "no loop of the script reaches frame " + std::to_string(f.first) + " (the longest has " +
           std::to_string(f.longestLoop) + (f.longestLoop == 1 ? " frame)" : " frames)");
}

namespace {

// A path as one spelling of its file: absolute, without "." and "..".
std::filesystem::path Spelled(const std::string& path) {
    // The comparison is on the spelling alone, so the file need not exist yet, and links are not
    // followed. If the absolute path cannot be found, the path is used as given.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal();
}

// The frames one loop of the script writes.
struct LoopFiles {
    std::string base;
    int count;
    ImageFormat format;

    // The frame that name is (1 ..), or 0.
    int FrameOf(const std::filesystem::path& name) const {
        for (int n = 1; n <= count; ++n)
            if (Spelled(FrameName(n)) == name) return n;
        return 0;
    }
    // Must build the name exactly as FrameList::EndFrame does, or a !Load of a loop's frame would
    // go unnoticed.
    std::string FrameName(int n) const {
        return ImageFileName(FrameFileName(base, n, 4, ImageExtension(format)), format);
    }
};

}  // namespace

// Follows only the commands that decide how many frames a loop has and what their files are
// called. It counts on a copy of the slice with cleared counters, so the caller's slice stays as
// it was for the real run.
std::string SliceProblemBeforeRun(std::istream& script, const FrameSlice& slice, ImageFormat format,
                                  const std::function<bool()>& stop) {
    ScriptState seen;
    seen.slice = slice;
    seen.slice.loops = 0;
    seen.slice.longestLoop = 0;
    seen.slice.reached = false;
    int count = 0;
    std::string base;
    std::vector<LoopFiles> loops;
    std::string line;
    bool cut = false;
    while (ReadScriptLine(script, line, cut, stop)) {
        // A cut line is passed over, except where the cut cannot matter: in a comment, or when a
        // NUL already ends the text that counts.
        if (cut && !line.empty() && line.front() != '#' && line.find('\0') == std::string::npos)
            continue;  // refused
        line = line.substr(0, line.find('\0'));
        if (line.empty() || line.front() != '!') continue;
        const std::vector<std::string_view> words = SplitWords(line);
        const auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string_view{}; };
        const auto is = [&](std::string_view keyword) { return EqualsNoCase(word(0), keyword); };
        if (is("!Exit")) break;
        if (is("!SetFrames")) {
            count = ParseInt16(word(1));
        } else if (is("!SetAutoSave")) {
            // A base over the limit is ignored and the previous one stays in force.
            if (word(1).size() <= ScriptState::kBaseLimit) base = std::string(word(1));
        } else if (is("!Format")) {
            ParseImageFormat(word(1), format);
        } else if (is("!AnimLoop") || is("!MultiAnimLoop")) {
            const int frames = std::max(0, count);
            ++seen.slice.loops;
            seen.slice.longestLoop = std::max(seen.slice.longestLoop, frames);
            if (slice.first <= frames) seen.slice.reached = true;
            // The base, count and format are stored as they stand at the loop, because later
            // commands may change them before a !Load.
            loops.push_back({base, frames, format});
        } else if (is("!Load")) {
            const std::filesystem::path loaded = Spelled(std::string(word(1)));
            // Only loops already met are searched, so a picture loaded before its loop is no
            // obstacle. With slice 4-6 of a 10-frame loop, loading frame 5 afterwards is fine, but
            // loading frame 10 is refused.
            for (size_t k = 0; k < loops.size(); ++k) {
                const int frame = loops[k].FrameOf(loaded);
                if (frame == 0 || slice.Contains(frame)) continue;
                return "the script loads " + std::string(word(1)) + ", frame " + std::to_string(frame) +
                       " of loop " + std::to_string(k + 1) +
                       ", after the loop; a slice that does not write that frame cannot give the files of a "
                       "full run (render the whole script, or a slice that holds frame " +
                       std::to_string(frame) + ")";
            }
        }
    }
    return SliceProblem(seen);
}

// Without a slice only the members are set, and Action then answers Write for each frame. With
// one, the loop is counted for SliceProblem, and a single generation that depends on the earlier
// picture makes every replay of the loop a full one. The rest words the note for the observer and
// must agree with Action.
LoopPlan::LoopPlan(Program& p, std::string_view keyword, const std::vector<int>& generating, bool stateNeeded)
    : active_(p.script.slice.active),
      first_(p.script.slice.first),
      last_(p.script.slice.last),
      count_(std::max<int>(0, p.script.FrameCount)),
      fast_(true),
      stateNeeded_(stateNeeded) {
    if (!active_) return;
    FrameSlice& slice = p.script.slice;
    ++slice.loops;
    slice.longestLoop = std::max(slice.longestLoop, count_);
    if (first_ <= count_) slice.reached = true;
    std::string why;
    for (const int n : generating)
        if (!LeavesItsOwnPicture(p, n, why)) {
            fast_ = false;
            break;
        }

    std::string note = "loop " + std::to_string(slice.loops) + " (" + std::string(keyword) + ", " +
                       std::to_string(count_) + (count_ == 1 ? " frame)" : " frames)");
    bool replaysInFull = false;
    // For slice 4-6 of 10 frames written is 6 and the tail below starts at 7. When the slice
    // starts beyond the loop, the whole loop is tail, from frame 1.
    const int written = last_ == 0 ? count_ : std::min(last_, count_);
    if (first_ > count_) {
        note += count_ == 0 ? ": nothing to write" : ": writes none of them";
    } else {
        note += ": writes " + Frames(first_, written);
        if (first_ > 1) {
            note += "; replays " + Frames(1, first_ - 1) +
                    (fast_ ? " fast, without computing pixels" : " in full, since " + why);
            replaysInFull = !fast_;
        }
    }
    const int tail = first_ > count_ ? 1 : written + 1;
    if (tail <= count_ && !stateNeeded_) {
        note += "; leaves out " + Frames(tail, count_) + ", as nothing runs after the loop";
    } else if (tail <= count_) {
        const std::string goesOn = ", as the script goes on after the loop";
        if (!fast_)
            note += "; replays " + Frames(tail, count_) + " in full" + goesOn + " (" + why + ")";
        else if (tail < count_)
            note += "; replays " + Frames(tail, count_ - 1) + " fast and " + Frames(count_, count_) +
                    " in full" + goesOn;
        else
            note += "; replays " + Frames(count_, count_) + " in full" + goesOn;
        // Tells the observer of replays forced by dependent pictures only; the one full replay of
        // the last frame in a fast loop does not count.
        replaysInFull = replaysInFull || !fast_;
    }
    if (p.script.observer) p.script.observer->LoopPlanned(note, replaysInFull);
}

// With slice 4-6 of 10 frames, a script that goes on and independent pictures, frames 1-3 are
// replayed fast, 4-6 written, 7-9 replayed fast and 10 replayed in full. If nothing follows the
// loop, frame 7 gives Skip instead.
FrameAction LoopPlan::Action(int frame) const {
    if (!active_) return FrameAction::Write;
    if (frame >= first_ && (last_ == 0 || frame <= last_)) return FrameAction::Write;
    // Frames before the slice are never skipped, since the written ones build on their draws and
    // steps. If the loop ends before the slice begins, no frame leads up to a written one, and all
    // are treated like those after it.
    const bool beforeSlice = frame < first_ && first_ <= count_;
    if (!beforeSlice) {
        if (!stateNeeded_) return FrameAction::Skip;
        // The picture a loop leaves is its last frame's.
        if (frame == count_) return FrameAction::ReplayFull;
    }
    return fast_ ? FrameAction::ReplayFast : FrameAction::ReplayFull;
}

void GenerateFrame(Program& p, FrameAction action) {
    if (DryRun(p.script)) return;
    if (action == FrameAction::ReplayFast)
        ReplayGeneration(p);
    else
        GenerateRequest(p);
}

std::string FrameListPath(const Program& p) { return p.script.AutoSaveBase + ".txt"; }

// Confinement is asked first, so a dry run names only files that the real run could write.
bool MayWrite(Program& p, const std::string& path) {
    if (!ConfinementAllows(p, path)) return false;
    if (!DryRun(p.script)) return true;
    if (p.script.observer) p.script.observer->WouldWrite(path);
    return false;
}

FrameList::FrameList(Program& p) : p_(p), animation_(p) {
    if (p.script.slice.active) return;
    // The list a full run grows is a new file put in place of the old one, never the
    // old one emptied where it stands; lines are only ever added to it after that.
    const std::string path = FrameListPath(p);
    // If the list may not be written or cannot be replaced, file_ stays closed and the loop runs
    // on without a list. Binary mode keeps the "\r\n" of each line as it is.
    if (MayWrite(p, path) && WriteFileAtomically(path, ""))
        file_.open(path, std::ios::binary | std::ios::app);
}

bool FrameList::EndFrame(FrameAction action) {
    ScriptState& s = p_.script;
    // Set before saving, because SaveImageFile is handed only the program and takes the path from
    // there.
    p_.ImagePath = FrameFileName(s.AutoSaveBase, s.FrameNumber, 4, ImageExtension(p_.imageFormat));
    const std::string name = ImageFileName(p_.ImagePath, p_.imageFormat);
    if (action == FrameAction::Write && MayWrite(p_, name)) {
        // Every later frame would fail the same way: the list ends before this one.
        if (!SaveImageFile(p_)) {
            saveFailed_ = true;
            return false;
        }
        animation_.AddFrame();
    } else {
        // A frame that is not saved still leaves its file name in ImagePath, and is counted like a
        // written one.
        p_.ImagePath = name;
    }
    if (file_.is_open()) {
        file_ << p_.ImagePath << "\r\n";
        // Flushed per frame, so the list on disk keeps up with the frames finished so far.
        file_.flush();
    }
    s.FrameNumber = static_cast<int16_t>(s.FrameNumber + 1);
    ++ended_;
    return true;
}

void FrameList::Close() {
    animation_.Close();
    if (!p_.script.slice.active) return;
    // The number of ended frames will not do for a normal end, because skipped frames never reach
    // EndFrame: slice 4-6 of 10 may end after 6 frames, yet the list needs 10 lines.
    const ScriptState& s = p_.script;
    // A stop ends the list where a full run stopped at the same frame ends it.
    const int frames = p_.settings.AbortRequested || saveFailed_ ? ended_ : std::max<int>(0, s.FrameCount);
    std::string text;
    for (int n = 1; n <= frames; ++n)
        text += ImageFileName(FrameFileName(s.AutoSaveBase, n, 4, ImageExtension(p_.imageFormat)),
                              p_.imageFormat) +
                "\r\n";
    const std::string path = FrameListPath(p_);
    if (!MayWrite(p_, path)) return;
    // Like the list a full run opens, it is written where the folder exists, or not at all.
    ReplacingFile file;
    // Commit comes only after the whole text went in, so a failed write does not replace the old
    // list.
    if (file.Open(path) && file.Write(text.data(), text.size())) file.Commit();
}

}  // namespace pixloom
