// What a running generation draws on: the Host's surface, seen through a stand-in that
// the window can cut off (SurfaceLost) when it must destroy the surface before the
// generation ends. Cut off, it still stands in, so PlotPixel keeps writing the buffer
// and the picture comes out the same; it only shows nothing more.
#pragma once
#include <cstdint>

#include "engine/surface.h"

namespace pixloom {

class GenerationSurface final : public Surface {
public:
    explicit GenerationSurface(Surface* target) : target_(target), shows_(target && target->ShowsPixels()) {
        if (shows_) plane_ = target->Plane();  // stores go to the target's plane directly
    }

    Surface* target() const { return target_; }
    // The target is going away: nothing reaches it from now on.
    void Lose() {
        Unwatch();
        target_ = nullptr;
        shows_ = false;
        plane_ = nullptr;
    }

    void SetPixelIndex(int x, int y, uint8_t index) override {
        if (shows_) target_->SetPixelIndex(x, y, index);
    }
    void SetRowIndices(int x, int y, const uint8_t* indices, int count) override {
        if (shows_) target_->SetRowIndices(x, y, indices, count);
    }
    void SetColumnIndices(int x, int y, const uint8_t* indices, ptrdiff_t stride, int count) override {
        if (shows_) target_->SetColumnIndices(x, y, indices, stride, count);
    }
    void SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) override {
        if (shows_) target_->SetPixelRgb(x, y, r, g, b);
    }
    void FillRect(int left, int top, int right, int bottom, uint8_t index) override {
        if (shows_) target_->FillRect(left, top, right, bottom, index);
    }
    bool Watch(WatchKind kind, const uint8_t* pixels, int x0, int y0, int width, int height) override {
        watching_ = shows_ && target_->Watch(kind, pixels, x0, y0, width, height);
        return watching_;
    }
    void ShowRow(int row, int c0, int c1) override {
        if (watching_) target_->ShowRow(row, c0, c1);
    }
    void Unwatch() override {
        if (watching_) target_->Unwatch();
        watching_ = false;
    }
    bool ShowsPixels() const override { return shows_; }

private:
    Surface* target_;
    bool shows_;             // a target that shows what it is given
    bool watching_ = false;  // a buffer, for the target
};

}  // namespace pixloom
