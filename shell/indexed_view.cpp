#include "shell/indexed_view.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

#include "engine/program.h"
#include "palette/palette_table.h"

namespace pixloom::shell {

QVector<QRgb> PaletteColours(const Program& p) {
    const int n = p.settings.ColorCount > 0 ? p.settings.ColorCount : 0;
    QVector<QRgb> colours(n);
    for (int i = 0; i < n; ++i) {
        const PaletteEntry e = EntryOrBlack(p, i);
        colours[i] = qRgb(e.red, e.green, e.blue);
    }
    return colours;
}

void IndexedView::Place(QPoint origin, QSize size) {
    origin_ = origin;
    if (size == image_.size() && !image_.isNull()) return;
    DropOverlay();
    if (size.isEmpty()) {
        image_ = shown_ = QImage();
        bits_ = nullptr;
        rgb_ = nullptr;
        stride_ = rgbStride_ = 0;
        width_ = height_ = 0;
        return;
    }
    width_ = size.width();
    height_ = size.height();
    image_ = QImage(size, QImage::Format_Indexed8);
    image_.setColorTable(colours_);
    image_.fill(0);
    bits_ = image_.bits();
    stride_ = image_.bytesPerLine();
    shown_ = QImage(size, QImage::Format_RGB32);
    rgb_ = reinterpret_cast<QRgb*>(shown_.bits());
    rgbStride_ = shown_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    changedTop_ = 1 << 30;
    changedBottom_ = -1;
    Render(0, height_);
}

void IndexedView::SetColours(const QVector<QRgb>& colours) {
    // Pixel values beyond the palette's entries have no colour of their own: the table
    // is filled up to 256 entries with black, so every byte value has one.
    colours_ = colours.mid(0, 256);
    colours_.resize(256, qRgb(0, 0, 0));
    table_ = colours_.constData();
    if (image_.isNull()) return;
    image_.setColorTable(colours_);
    bits_ = image_.bits();
    Touch(0, height_);
}

void IndexedView::Render(int y0, int y1) {
    const QRgb* table = table_;
    const int w = width_;
    for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
        const uchar* in = bits_ + y * stride_;
        QRgb* out = rgb_ + y * rgbStride_;
        for (int x = 0; x < w; ++x) out[x] = table[in[x]];
        if (!overlayBits_) continue;
        const QRgb* over = overlayBits_ + y * overlayStride_;
        for (int x = 0; x < w; ++x)
            if (qAlpha(over[x]) != 0) out[x] = over[x];
    }
}

void IndexedView::Flush() {
    if (changedBottom_ <= changedTop_) return;
    Render(changedTop_, changedBottom_);
    if (changedTop_ < dirtyTop_) dirtyTop_ = changedTop_;
    if (changedBottom_ > dirtyBottom_) dirtyBottom_ = changedBottom_;
    changedTop_ = 1 << 30;
    changedBottom_ = -1;
}

void IndexedView::DropOverlay() {
    overlay_ = QImage();
    overlayBits_ = nullptr;
    overlayStride_ = 0;
}

void IndexedView::DrawBuffer(const PixelBuffer& buffer) {
    DropOverlay();
    if (image_.isNull()) return;
    const int w = std::min<int>(buffer.width, image_.width());
    const int h = std::min<int>(buffer.height, image_.height());
    const uint8_t* src = buffer.data();
    image_.fill(0);
    bits_ = image_.bits();
    if (src && w > 0 && h > 0) {
        // The view shows the buffer from its top-left corner: its top row is the
        // buffer's last.
        for (int y = 0; y < h; ++y) {
            const uint8_t* row =
                src + static_cast<size_t>(buffer.height - 1 - y) * static_cast<size_t>(buffer.width);
            std::memcpy(bits_ + y * stride_, row, static_cast<size_t>(w));
        }
    }
    Touch(0, height_);
}

void IndexedView::Touch(int y0, int y1) {
    if (y0 < changedTop_) changedTop_ = y0;
    if (y1 > changedBottom_) changedBottom_ = y1;
}

void IndexedView::SetPixelIndex(int x, int y, uint8_t index) {
    x -= origin_.x();
    y -= origin_.y();
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(height_))
        return;
    bits_[y * stride_ + x] = index;
    if (y < changedTop_) changedTop_ = y;
    if (y >= changedBottom_) changedBottom_ = y + 1;
    if (overlayBits_) overlayBits_[y * overlayStride_ + x] = 0;
}

void IndexedView::SetRowIndices(int x, int y, const uint8_t* indices, int count) {
    x -= origin_.x();
    y -= origin_.y();
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) return;
    int first = 0, last = count;  // the part of the run inside the view
    if (x < 0) first = -x;
    if (x + last > width_) last = width_ - x;
    if (first >= last) return;
    std::memcpy(bits_ + y * stride_ + x + first, indices + first, static_cast<size_t>(last - first));
    if (overlayBits_) std::fill_n(overlayBits_ + y * overlayStride_ + x + first, last - first, QRgb(0));
    if (y < changedTop_) changedTop_ = y;
    if (y >= changedBottom_) changedBottom_ = y + 1;
}

void IndexedView::SetColumnIndices(int x, int y, const uint8_t* indices, ptrdiff_t stride, int count) {
    x -= origin_.x();
    y -= origin_.y();
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_)) return;
    // Pixel i lies on row y - i: those from y - height_ + 1 .. y inside the view.
    const int first = std::max(0, y - height_ + 1), last = std::min(count, y + 1);
    if (first >= last) return;
    uchar* cell = bits_ + (y - first) * stride_ + x;
    for (int i = first; i < last; ++i, cell -= stride_) *cell = indices[i * stride];
    if (overlayBits_) {
        QRgb* over = overlayBits_ + (y - first) * overlayStride_ + x;
        for (int i = first; i < last; ++i, over -= overlayStride_) *over = 0;
    }
    const int top = y - (last - 1), bottom = y - first + 1;  // rows top .. bottom - 1
    if (top < changedTop_) changedTop_ = top;
    if (bottom > changedBottom_) changedBottom_ = bottom;
}

void IndexedView::SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    x -= origin_.x();
    y -= origin_.y();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    if (!overlayBits_) {
        overlay_ = QImage(image_.size(), QImage::Format_ARGB32);
        overlay_.fill(Qt::transparent);
        overlayBits_ = reinterpret_cast<QRgb*>(overlay_.bits());
        overlayStride_ = overlay_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    }
    overlayBits_[y * overlayStride_ + x] = qRgb(r, g, b);
    Touch(y, y + 1);
}

void IndexedView::FillRect(int left, int top, int right, int bottom, uint8_t index) {
    const QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).translated(-origin_) &
                    QRect(QPoint(0, 0), image_.size());
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        std::memset(bits_ + y * stride_ + r.left(), index, static_cast<size_t>(r.width()));
        if (overlayBits_) std::fill_n(overlayBits_ + y * overlayStride_ + r.left(), r.width(), QRgb(0));
    }
    Touch(r.top(), r.bottom() + 1);
}

QRect IndexedView::TakeDirty() {
    Flush();
    if (dirtyBottom_ <= dirtyTop_) return {};
    const QRect r(origin_.x(), origin_.y() + dirtyTop_, image_.width(), dirtyBottom_ - dirtyTop_);
    dirtyTop_ = 1 << 30;
    dirtyBottom_ = -1;
    return r;
}

void IndexedView::Paint(QPainter& painter, const QRect& clip) {
    if (shown_.isNull()) return;
    Flush();
    const QRect target = clip & Rect();
    if (target.isEmpty()) return;
    painter.drawImage(target.topLeft(), shown_, target.translated(-origin_));
}

}  // namespace pixloom::shell
