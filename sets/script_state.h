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

struct ScriptState {
    bool ScriptRunning = false;
    int16_t FrameNumber = 0;
    int16_t FrameCount = 0;
    std::string AutoSaveBase;  // at most 279 characters
    std::string BumpKey;       // at most 47 characters
    double BumpStart = 0;
    double BumpStep = 0;
    std::vector<MultiBumpEntry> MultiBumpTable;  // at most 20 entries
};

}  // namespace pixloom
