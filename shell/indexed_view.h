// What one view shows of a buffer: an indexed screen image whose colour table is the
// palette table, so a palette change recolours it without touching a pixel, and an
// overlay for what generators draw in direct RGB on the screen only (disc outlines).
// It is the Surface a generation draws on; the widget that owns it paints it.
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

    // Place (origin in its widget's coordinates) and size; a size change makes the image anew (black).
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
    void SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) override;
    void FillRect(int left, int top, int right, int bottom, uint8_t index) override;

    // Rows drawn since the last call, in widget coordinates (empty when none); the
    // owner repaints them.
    QRect TakeDirty();
    void Paint(QPainter& painter, const QRect& clip) const;

private:
    void Touch(int y0, int y1);

    QPoint origin_;
    QImage image_;
    QImage overlay_;  // ARGB, transparent where nothing was drawn; null when unused
    QVector<QRgb> colours_;
    int dirtyTop_ = 1 << 30, dirtyBottom_ = -1;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
};

// The colour table of the program's palette: entry i is PaletteTable entry i.
QVector<QRgb> PaletteColours(const struct Program& p);

}  // namespace pixloom::shell
