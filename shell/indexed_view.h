// What one view shows of a buffer: an indexed screen image whose colour table is the
// palette table, so a palette change recolours it without touching a pixel, and an
// overlay for what generators draw in direct RGB on the screen only (disc outlines).
// It is the Surface a generation draws on; the widget that owns it paints it.
//
// The screen has no hardware palette: beside the indices the view keeps their colours
// as RGB, so a paint is mostly a plain copy. Rows drawn during a generation mark the
// 32nds of the row they change, and a paint colours the marked parts it shows, so a
// part out of sight is coloured only once it is seen (single pixels and column runs get
// their colour at once); a new picture or a new colour table marks every part. Pixels
// plotted one at a time are stored straight into the view's plane without a call each,
// and a buffer watched for its new pixels (engine/surface.h) is looked through at each
// repaint; rows finished in a watched buffer have their indices taken from it then,
// and are marked like rows drawn. A large picture is coloured on the program's
// worker threads.
#pragma once
#include <QImage>
#include <QRect>
#include <QVector>
#include <functional>
#include <utility>
#include <vector>

#include "engine/buffers.h"
#include "engine/surface.h"

class QPainter;

namespace pixloom {
struct Program;
class WorkerPool;
}  // namespace pixloom

namespace pixloom::shell {

class IndexedView final : public Surface {
public:
    // What a view keeps for each pixel it shows: the index and its colour.
    static constexpr int kBytesPerPixel = 1 + 4;

    IndexedView() { plane_ = &own_; }
    IndexedView(const IndexedView&) = delete;
    IndexedView& operator=(const IndexedView&) = delete;

    // Place (origin in its widget's coordinates, where it is painted) and size; a size
    // change makes the image anew (black). What draws on it as a Surface gives the
    // view's own coordinates, (0, 0) at its top left, wherever it stands.
    void Place(QPoint origin, QSize size);
    QRect Rect() const { return QRect(origin_, image_.size()); }
    const QImage& Image() const { return image_; }
    bool HasOverlay() const { return overlayBits_ != nullptr; }

    // The colour table: the palette's entries in use; pixel values beyond them show black.
    void SetColours(const QVector<QRgb>& colours);
    // The threads that colour many rows at once (a paint of many rows shown anew) and
    // take many watched rows; without them, or inside a run of theirs (a repaint while
    // rows are being computed), the calling thread does it alone.
    void UsePool(WorkerPool* pool) { pool_ = pool; }
    // DrawBuffer: the whole buffer, row 0 at the bottom; the overlay is cleared.
    void DrawBuffer(const PixelBuffer& buffer);

    // Surface: coordinates are those of the widget.
    void SetPixelIndex(int x, int y, uint8_t index) override;
    void SetRowIndices(int x, int y, const uint8_t* indices, int count) override;
    void SetColumnIndices(int x, int y, const uint8_t* indices, ptrdiff_t stride, int count) override;
    void SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) override;
    void FillRect(int left, int top, int right, int bottom, uint8_t index) override;
    // Watches a buffer that lies within the view.
    bool Watch(WatchKind kind, const uint8_t* pixels, int x0, int y0, int width, int height) override;
    void ShowRow(int row, int c0, int c1) override;
    void Unwatch() override;

    // What changed since the last call, in widget coordinates (empty when nothing); the
    // owner repaints it.
    QRect TakeDirty();
    void Paint(QPainter& painter, const QRect& clip);

private:
    void RenderAll();  // every row shows anew, coloured where it is next painted
    // The stale parts of rows y0 .. y1 - 1 among parts (a bit for each 32nd of a row);
    // they are stale no more.
    void RenderStale(int y0, int y1, uint32_t parts);
    // job(y0, y1) over rows top .. bottom - 1, in bands spread over the pool when the
    // pixels it works on there are enough to be worth it.
    void ForRows(int top, int bottom, const std::function<void(int, int)>& job, int64_t pixels);
    void RenderPart(int y, int x0, int x1);  // of row y, x0 .. x1 - 1
    // Takes the watched buffer's new pixels (with take), then renders what changed; it
    // then waits for a repaint.
    void Flush(bool take = true);
    // The watched buffer's bytes not shown yet (those not 0, but for WatchKind::Changes;
    // the rows named, for WatchKind::Rows).
    void TakeWatched();
    void TakeRows();  // for WatchKind::Rows: the named parts, indices and colours at once
    // The part of row y named (not cleared); returns the outline's pixels it cleared,
    // which OverlayCleared must be told of.
    int TakeRow(int y);
    // Of row y, for WatchKind::Changes: the first and last column changed (last -1: none).
    std::pair<int, int> TakeChanges(int y, const uint8_t* in, uint8_t* out) const;
    void Changed(int x0, int y0, int x1, int y1);  // [x0, x1) x [y0, y1) shows anew
    // Clears the overlay on row y from x0 to x1 - 1; when none of it is left the
    // overlay goes (and pixels can be stored into the plane again).
    void ClearOverlay(int y, int x0, int x1);
    // The same on row y alone, for rows apart on several threads at once: returns the
    // pixels cleared, of which OverlayCleared is then told.
    int ClearOverlayRow(int y, int x0, int x1);
    void OverlayCleared(int pixels);
    void DropOverlay();
    void Planes();  // the pointers into the images, after they were made or changed

    QPoint origin_;
    QImage image_;  // Indexed8: the indices, with the colour table
    QImage shown_;  // RGB32: their colours, as painted; as many pixels a row as image_ has bytes
    // ARGB32, transparent where nothing was drawn. In use while overlayBits_ is set;
    // kept for the next outline, cleared then if an outline was dropped from it whole
    // (overlayLeft_).
    QImage overlay_;
    bool overlayLeft_ = false;
    int overlayPixels_ = 0;         // those not transparent
    std::vector<int> overlayRows_;  // of them, on each row
    // The columns [first, last) that hold them on each row (wider than they, once some
    // were cleared).
    std::vector<std::pair<int, int>> overlaySpans_;
    QVector<QRgb> colours_ = QVector<QRgb>(256, qRgb(0, 0, 0));
    // The view's own plane: the pointers into image_ and shown_ (indices null while an
    // overlay is up, whose pixels an index must clear).
    IndexPlane own_;
    std::vector<uint32_t> marks_;  // own_.rows
    // The parts of each row shown anew since they were last painted: their colours are
    // made when they are painted, so a part out of sight costs nothing until it is seen.
    std::vector<uint32_t> stale_;
    // The watched buffer (null when none), its size and where its top-left pixel is shown.
    const uint8_t* watched_ = nullptr;
    int watchedWidth_ = 0, watchedHeight_ = 0;
    QPoint watchedAt_;
    WatchKind watchedKind_ = WatchKind::NonZero;
    // WatchKind::Rows: the part of each row named and not taken yet, [left, right) in
    // the view (right 0 when none), on rows namedTop_ .. namedBottom_ - 1 at most.
    std::vector<std::pair<int, int>> named_;
    int namedTop_ = 1 << 30, namedBottom_ = -1;
    bool renderAll_ = false;
    int changedLeft_ = 1 << 30, changedTop_ = 1 << 30, changedRight_ = -1, changedBottom_ = -1;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    QRgb* rgb_ = nullptr;
    qsizetype rgbStride_ = 0;  // in pixels
    int width_ = 0, height_ = 0;
    QRgb* overlayBits_ = nullptr;
    qsizetype overlayStride_ = 0;  // in pixels
    WorkerPool* pool_ = nullptr;
};

// The colour table of the program's palette: entry i is PaletteTable entry i.
QVector<QRgb> PaletteColours(const Program& p);

}  // namespace pixloom::shell
