/*
 * Gathers the pictures of a loop into one animation file. The path taken at construction decides
 * whether frames are collected; the first frame opens the file, and Close or a failure ends it. An
 * empty path means nothing to write.
 */
#include "program/loop_animation.h"

#include "engine/host.h"
#include "program/program.h"
#include "program/cycle_gif.h"
#include "program/frame_slice.h"

namespace pixloom {

LoopAnimation::LoopAnimation(Program& p) : p_(p), path_(p.script.AnimPath), delay_(p.script.AnimDelay) {
    p.script.AnimPath.clear();
    if (!path_.empty() && !MayWrite(p, path_)) path_.clear();  // a dry run names it
}

void LoopAnimation::Fail(const std::string& text) {
    p_.host.ShowMessage(text, "Error", MessageButtons::Ok, MessageIcon::Information);
    if (file_) file_->Abandon();
    file_.reset();
    path_.clear();
}

void LoopAnimation::AddFrame() {
    if (path_.empty()) return;
    const PixelBuffer& image = p_.images.image;
    // Opened only now because the size and first colours come from the picture itself.
    if (!file_) {
        file_ = std::make_unique<AnimationFile>();
        std::string problem;
        if (!file_->Open(path_, image.width, image.height, p_.imageScale, delay_, FrameColours(p_),
                         problem)) {
            Fail("Error opening file \"" + path_ + "\" for output: " + problem);
            return;
        }
    }
    if (!file_->AddFrame(image, FrameColours(p_))) Fail("Error writing file \"" + path_ + "\"");
}

void LoopAnimation::Close() {
    if (!file_) return;
    const bool ok = file_->Finish();
    // Dropped before Fail, which would otherwise abandon a file already finished.
    file_.reset();
    if (!ok) Fail("Error writing file \"" + path_ + "\"");
    path_.clear();
}

}  // namespace pixloom
