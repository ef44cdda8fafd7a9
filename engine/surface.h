// Where a generation draws "on the screen". In the desktop program this is the
// display window's or the preview's indexed screen image; headless it accepts the
// calls and shows nothing. Having no surface at all (nullptr) is different: then
// PlotPixel writes nothing.
//
// How long a Surface* stays valid: the Host hands one out from OpenDisplay or
// PreviewSurface, and the engine keeps it for one generation, until
// Host::GenerationEnded. A window that must destroy a surface while a generation draws
// on it calls SurfaceLost (engine/generation.h) first; the generation then goes on
// into its buffer and shows nothing more.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pixloom {

// Screen memory a surface lets the engine store into directly, for work that shows its
// pixels one at a time: a store each instead of a call each. Pixel (x, y) of the screen,
// for left <= x < left + width and top <= y < top + height, holds its palette index at
// indices[(y - top) * stride + (x - left)]. A store there also sets bit
// (x - left) >> shift of its row's marks, rows[y - top] (shift keeps the bits within
// 32); the owner shows the marked parts anew and clears their marks. With indices null
// the plane cannot be used now.
struct IndexPlane {
    uint8_t* indices = nullptr;
    uint32_t* rows = nullptr;
    ptrdiff_t stride = 0;
    int left = 0, top = 0, width = 0, height = 0, shift = 0;
};

class Surface {
public:
    virtual ~Surface() = default;
    // SetPixelIndex by a store into the surface's plane when it has one usable now;
    // otherwise the call. Pixels outside the plane are left alone.
    void StorePixelIndex(int x, int y, uint8_t index) {
        IndexPlane* plane = plane_;
        if (plane == nullptr || plane->indices == nullptr) {
            SetPixelIndex(x, y, index);
            return;
        }
        x -= plane->left;
        y -= plane->top;
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(plane->width) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(plane->height))
            return;
        plane->indices[y * plane->stride + x] = index;
        plane->rows[y] |= 1u << (x >> plane->shift);
    }
    // The plane this surface's pixels can be stored into, or null (then every pixel is a call).
    IndexPlane* Plane() const { return plane_; }

    // Set one screen pixel to the colour of a palette index.
    virtual void SetPixelIndex(int x, int y, uint8_t index) {
        (void)x;
        (void)y;
        (void)index;
    }
    // Set count screen pixels of row y, from x on, to the colours of their indices: the
    // same as that many SetPixelIndex calls, which a surface may do at once.
    virtual void SetRowIndices(int x, int y, const uint8_t* indices, int count) {
        for (int i = 0; i < count; ++i) SetPixelIndex(x + i, y, indices[i]);
    }
    // Set count screen pixels of column x, going up from row y, to the colours of the
    // indices stride apart: pixel (x, y - i) to indices[i * stride]. The same as that
    // many SetPixelIndex calls, which a surface may do at once.
    virtual void SetColumnIndices(int x, int y, const uint8_t* indices, ptrdiff_t stride, int count) {
        for (int i = 0; i < count; ++i) SetPixelIndex(x, y - i, indices[i * stride]);
    }
    // Set one screen pixel to a direct RGB colour (outlines of placed discs).
    virtual void SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        (void)x;
        (void)y;
        (void)r;
        (void)g;
        (void)b;
    }
    // Fill the rectangle [left, right) x [top, bottom) with a palette index.
    virtual void FillRect(int left, int top, int right, int bottom, uint8_t index) {
        (void)left;
        (void)top;
        (void)right;
        (void)bottom;
        (void)index;
    }
    // Shows, at the surface's repaints from now until Unwatch, the plotted pixels of a
    // generation's buffer (width x height with row 0 at the bottom, drawn at x0, y0) as
    // if SetPixelIndex calls had brought them, told apart as kind says:
    // - NonZero: every byte that is not 0, for work that clears its buffer to 0 and then
    //   writes no pixel but through PlotPixel, and not one twice unless it was 0; the 0s
    //   plotted must still come as calls.
    // - Changes: every byte that differs from the screen, for work that changes no pixel
    //   but through PlotPixel, the screen showing the buffer as it is at the start.
    // - Rows: only the parts of rows that ShowRow names, for work that finishes whole
    //   rows in order; once named, a part is not written again while watched.
    // False when the surface will not watch (the default) or, for Changes, does not show
    // the buffer as it is: then every pixel must come as a call.
    enum class WatchKind { NonZero, Changes, Rows };
    virtual bool Watch(WatchKind kind, const uint8_t* pixels, int x0, int y0, int width, int height) {
        (void)kind;
        (void)pixels;
        (void)x0;
        (void)y0;
        (void)width;
        (void)height;
        return false;
    }
    // Watching Rows: columns c0 .. c1 - 1 of the buffer's row `row` are final and show
    // as a SetRowIndices call with them would show them.
    virtual void ShowRow(int row, int c0, int c1) {
        (void)row;
        (void)c0;
        (void)c1;
    }
    // Takes what the watched buffer holds now, as the next repaint will show it, and
    // stops watching.
    virtual void Unwatch() {}
    // False for a surface that shows nothing: work whose only effect is on the screen
    // may then be skipped (the pixels in the buffer must come out the same).
    virtual bool ShowsPixels() const { return true; }

protected:
    // Set by a surface that has a plane; it keeps the plane current (indices null while
    // it must see every pixel itself) for as long as it lives.
    IndexPlane* plane_ = nullptr;
};

// Stops the surface watching a buffer when it goes (a null surface: none watches).
struct Watching {
    explicit Watching(Surface* watching) : surface(watching) {}
    Surface* const surface;
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;
    ~Watching() {
        if (surface) surface->Unwatch();
    }
};

// Shows the finished rows of a generation's buffer (width x height, row 0 at the bottom,
// drawn at x0, y0) when `shows` (Realtime Plot on a surface that shows pixels): a surface
// that watches the buffer's rows is told which are finished and takes them at its next
// repaint; any other is handed each as a call. A row shown must not be written again.
class FinishedRows {
public:
    FinishedRows(bool shows, Surface* surface, const uint8_t* buffer, int x0, int y0, int width, int height)
        : surface_(shows && buffer ? surface : nullptr),
          buffer_(buffer),
          x0_(x0),
          y0_(y0),
          width_(width),
          height_(height) {
        watched_ = surface_ && surface_->Watch(Surface::WatchKind::Rows, buffer, x0, y0, width, height);
    }
    FinishedRows(const FinishedRows&) = delete;
    FinishedRows& operator=(const FinishedRows&) = delete;
    ~FinishedRows() {
        if (watched_) surface_->Unwatch();
    }
    // Columns c0 .. c1 - 1 of row r are finished.
    void Show(int r, int c0, int c1) const {
        if (watched_)
            surface_->ShowRow(r, c0, c1);
        else if (surface_)
            surface_->SetRowIndices(x0_ + c0, y0_ + height_ - 1 - r,
                                    buffer_ + static_cast<ptrdiff_t>(r) * width_ + c0, c1 - c0);
    }

private:
    Surface* const surface_;
    const uint8_t* const buffer_;
    const int x0_, y0_, width_, height_;
    bool watched_ = false;
};

// A surface that accepts every call and shows nothing.
class NullSurface final : public Surface {
public:
    bool ShowsPixels() const override { return false; }
};

}  // namespace pixloom
