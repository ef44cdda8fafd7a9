// The script interpreter's state, kept from one script to the next.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pixloom {

struct MultiBumpEntry {
    std::string function;  // at most 47 characters
    std::string key;       // at most 47 characters
    double start = 0;
    double step = 0;
    double factor = 0;
};

// A line of a script that had no effect because it named nothing known: a command, a
// function, a key of the current function, a wave type, plot mode, palette or mode.
struct IgnoredLine {
    int number = 0;          // its line in the script, from 1; 0 for a line run on its own
    std::string text;        // the line (its start, when long)
    std::string reason;      // what it named that is unknown
    std::string suggestion;  // the name probably meant, or empty
};

// Told about the frames of the animation loops (pixloom-batch shows them as progress).
class ScriptObserver {
public:
    virtual ~ScriptObserver() = default;
    // Frame `frame` (1-based) of `count` is about to be made.
    virtual void FrameStarted(int frame, int count) {
        (void)frame;
        (void)count;
    }
    virtual void LoopEnded() {}
    // A slice of the frames: how the loop about to run treats the frames outside the
    // slice (note), and whether it computes some of them in full to do so.
    virtual void LoopPlanned(const std::string& note, bool replaysInFull) {
        (void)note;
        (void)replaysInFull;
    }
    // A dry run names each file the script would write instead of writing it.
    virtual void WouldWrite(const std::string& path) { (void)path; }
    // A line of the script `s` was ignored (it is also kept in s.ignored).
    virtual void LineIgnored(const struct ScriptState& s, const IgnoredLine& line) {
        (void)s;
        (void)line;
    }
    // Something the run leaves undone on purpose, said once where it happens.
    virtual void Note(const std::string& text) { (void)text; }
};

// The frames a run writes of each animation loop (pixloom-batch --frames), numbered as
// in the file names, and what the run met of them.
struct FrameSlice {
    bool active = false;  // off: every frame is written, as always
    int first = 1;
    int last = 0;         // 0: to the end of each loop
    bool dryRun = false;  // name the files instead of writing them; generate nothing

    int loops = 0;         // loops run so far
    int longestLoop = 0;   // frames of the longest of them
    bool reached = false;  // some loop had a frame in the slice

    bool Contains(int frame) const { return frame >= first && (last == 0 || frame <= last); }
};

// Where a running script may write. A script that came from elsewhere (a download
// opened from the desktop) could otherwise replace any file of the user's.
struct WriteConfinement {
    enum class Mode {
        Free,    // anywhere
        Ask,     // inside the script's folder; elsewhere only when the user says Yes
        Refuse,  // inside the script's folder only
    };
    Mode mode = Mode::Free;
    std::string folder;                // the running script's, links resolved; empty: none
    std::vector<std::string> allowed;  // folders outside it the user allowed in this run
    bool refused = false;              // a write was refused: the script stops
};

struct ScriptState {
    static constexpr size_t kNameLimit = 47;       // BumpKey, multi-bump names and keys
    static constexpr size_t kBaseLimit = 279;      // AutoSaveBase
    static constexpr size_t kMultiBumpLimit = 20;  // entries of MultiBumpTable

    bool ScriptRunning = false;
    int16_t FrameNumber = 0;
    int16_t FrameCount = 0;
    std::string AutoSaveBase;  // at most 279 characters
    std::string BumpKey;       // at most 47 characters
    double BumpStart = 0;
    double BumpStep = 0;
    std::vector<MultiBumpEntry> MultiBumpTable;  // at most 20 entries
    // !SaveAnim: the animation file the next loop collects its frames into (empty:
    // none), and the delay of each frame in hundredths of a second.
    std::string AnimPath;
    int AnimDelay = 4;

    FrameSlice slice;
    WriteConfinement confinement;
    ScriptObserver* observer = nullptr;

    // The lines the running (or last) script ignored, in order (the first
    // kIgnoredKept of them), and how many there were; emptied when a script starts.
    // strict: the first of them ends the script (strictStopped then tells so).
    static constexpr size_t kIgnoredKept = 100;
    std::vector<IgnoredLine> ignored;
    size_t ignoredCount = 0;
    bool strict = false;
    bool strictStopped = false;
    std::string name;    // the script as its user named it
    int lineNumber = 0;  // of the line being run
};

}  // namespace pixloom
