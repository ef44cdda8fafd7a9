// What one view shows of a buffer: an indexed screen image whose colour table is the
// palette table, so a palette change recolours it without touching a pixel, and an
// overlay for what generators draw in direct RGB on the screen only (disc outlines).
// It is the Surface a generation draws on; the widget that owns it paints it.
//
// The screen has no hardware palette: beside the indices the view keeps their colours
// as RGB, rendered (with the overlay on top) for the rows changed since the last paint
// and for all of them when the table changes, so a paint is a plain copy. A plotted
// pixel only stores its index and widens the range of changed rows.
#pragma once
#include <QImage>
#include <QRect>
#include <QVector>

#include "engine/buffers.h"
#include "engine/surface.h"

class QPainter;

namespace pixloom::shell {

class IndexedView final : public Surface {
public:
    IndexedView() = default;
    IndexedView(const IndexedView&) = delete;
    IndexedView& operator=(const IndexedView&) = delete;

    // Place (origin in its widget's coordinates) and size; a size change makes the
    // image anew (black).
    void Place(QPoint origin, QSize size);
    QRect Rect() const { return QRect(origin_, image_.size()); }
    const QImage& Image() const { return image_; }
    bool HasOverlay() const { return !overlay_.isNull(); }

    // The colour table: the palette's entries in use; pixel values beyond them show black.
    void SetColours(const QVector<QRgb>& colours);
    // DrawBuffer: the whole buffer, row 0 at the bottom; the overlay is cleared.
    void DrawBuffer(const PixelBuffer& buffer);

    // Surface: coordinates are those of the widget.
    void SetPixelIndex(int x, int y, uint8_t index) override;
    void SetRowIndices(int x, int y, const uint8_t* indices, int count) override;
    void SetColumnIndices(int x, int y, const uint8_t* indices, ptrdiff_t stride, int count) override;
    void SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) override;
    void FillRect(int left, int top, int right, int bottom, uint8_t index) override;

    // Rows drawn since the last call, in widget coordinates (empty when none); the
    // owner repaints them.
    QRect TakeDirty();
    void Paint(QPainter& painter, const QRect& clip);

private:
    void Touch(int y0, int y1);
    // The colours of rows y0 .. y1 - 1 from their indices, then the overlay.
    void Render(int y0, int y1);
    void Flush();  // renders the changed rows; they then wait for a repaint
    void DropOverlay();

    QPoint origin_;
    QImage image_;    // Indexed8: the indices, with the colour table
    QImage shown_;    // RGB32: their colours, as painted
    QImage overlay_;  // ARGB32, transparent where nothing was drawn; null when unused
    QVector<QRgb> colours_ = QVector<QRgb>(256, qRgb(0, 0, 0));
    const QRgb* table_ = colours_.constData();
    int changedTop_ = 1 << 30, changedBottom_ = -1;  // rows to render
    int dirtyTop_ = 1 << 30, dirtyBottom_ = -1;      // rows to repaint
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    QRgb* rgb_ = nullptr;
    qsizetype rgbStride_ = 0;  // in pixels
    // Kept apart from the images for the pixel path, which runs once per pixel plotted.
    int width_ = 0, height_ = 0;
    QRgb* overlayBits_ = nullptr;
    qsizetype overlayStride_ = 0;  // in pixels
};

// The colour table of the program's palette: entry i is PaletteTable entry i.
QVector<QRgb> PaletteColours(const struct Program& p);

}  // namespace pixloom::shell
