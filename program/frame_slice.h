// Slices of the animation loops' frames, for render farms (pixloom-batch --frames): a
// loop writes only the frames in the slice, replays the frames before them so that
// everything after is as in a full run, and writes the whole frame list at its end.
#pragma once
#include <fstream>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "imagefile/image_format.h"
#include "program/script_state.h"
#include "program/loop_animation.h"

namespace pixloom {

struct Program;

// "N", "FIRST-LAST" or "FIRST-" (last 0) into first and last, each 1 .. 32767; false
// with the reason in `error`.
bool ParseFrameRange(std::string_view text, int& first, int& last, std::string& error);

// After the script: what is wrong with the slice it was given, or "" (no loop reached
// the slice's first frame, or there was no loop at all).
std::string SliceProblem(const ScriptState& s);

// Before the script runs, so that a slice that cannot be rendered writes nothing: reads
// the script as the interpreter will (format: the picture format it starts with) and
// tells what is wrong with the slice, or "". Beside the problems SliceProblem names, a
// script that loads a frame of one of its loops after the loop, where the slice does
// not write that frame, cannot be sliced: the picture loaded would be another run's.
std::string SliceProblemBeforeRun(std::istream& script, const FrameSlice& slice, ImageFormat format,
                                  const std::function<bool()>& stop = {});

// What a loop does with one of its frames.
enum class FrameAction {
    Write,       // generated and saved, as in every run without a slice
    ReplayFast,  // its draws and steps only: no pixel is computed, nothing is saved
    ReplayFull,  // generated as in a full run, not saved
    Skip,        // nothing after the loop needs it: the loop ends before this frame
};

// How one loop treats its frames. generating: the function (CurrentFunction) of each
// generation in one frame, in order; stateNeeded: whether the script goes on after the
// loop, so that the loop must leave what a full run leaves.
class LoopPlan {
public:
    LoopPlan(Program& p, std::string_view keyword, const std::vector<int>& generating, bool stateNeeded);
    FrameAction Action(int frame) const;

private:
    bool active_;
    int first_, last_, count_;
    bool fast_;
    bool stateNeeded_;
};

// Generates a loop's frame as its action says (a dry run generates nothing).
void GenerateFrame(Program& p, FrameAction action);

// The frame list of a loop. Without a slice it is replaced by an empty list when the
// loop starts and grows by a line per frame; with one it is written whole when the loop ends (the
// same bytes from every slice, replaced at once): all the loop's frames, or, after a
// stop, those up to the frame that was stopped, as a full run stopped there lists.
// The frames written also go into the loop's animation file, when !SaveAnim asked for one.
class FrameList {
public:
    explicit FrameList(Program& p);
    // Ends frame FrameNumber: saves it when the action writes it, lists it, counts on.
    // False when the picture could not be saved (the user has been told): the frame
    // is not listed, and the loop is to end.
    bool EndFrame(FrameAction action);
    void Close();

private:
    Program& p_;
    std::ofstream file_;
    int ended_ = 0;
    bool saveFailed_ = false;
    LoopAnimation animation_;
};

std::string FrameListPath(const Program& p);

// False in a dry run, which names the file instead, and for a file outside the folder
// a confined script may write in (sets/script_confinement.h).
bool MayWrite(Program& p, const std::string& path);
inline bool DryRun(const ScriptState& s) { return s.slice.dryRun; }

}  // namespace pixloom
