// The animation file a loop collects its frames into, after !SaveAnim: every frame
// the loop writes goes into it too, with the colours it was saved with, and the file
// is put in place when the loop ends (also when a stop ended it early, with the frames
// made so far).
#pragma once
#include <memory>
#include <string>

#include "imagefile/animation_file.h"

namespace pixloom {

struct Program;

class LoopAnimation {
public:
    // Takes the file !SaveAnim asked for, if any: the next loop has it, no later one.
    explicit LoopAnimation(Program& p);
    ~LoopAnimation() { Close(); }
    LoopAnimation(const LoopAnimation&) = delete;
    LoopAnimation& operator=(const LoopAnimation&) = delete;

    // The picture just saved as a frame of the loop.
    void AddFrame();
    // Ends the file; a failure is reported.
    void Close();

private:
    void Fail(const std::string& text);

    Program& p_;
    std::string path_;
    int delay_ = 4;
    std::unique_ptr<AnimationFile> file_;
};

}  // namespace pixloom
