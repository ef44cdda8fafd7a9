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

    ScriptObserver* observer = nullptr;
};

}  // namespace pixloom
