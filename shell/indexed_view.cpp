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
    if (size.isEmpty()) {
        image_ = QImage();
        bits_ = nullptr;
        stride_ = 0;
    } else {
        image_ = QImage(size, QImage::Format_Indexed8);
        image_.setColorTable(colours_);
        image_.fill(0);
        bits_ = image_.bits();
        stride_ = image_.bytesPerLine();
    }
    overlay_ = QImage();
}

void IndexedView::SetColours(const QVector<QRgb>& colours) {
    // Pixel values beyond the palette's entries have no colour of their own: the table
    // is filled up to 256 entries with black, so every byte value has one.
    colours_ = colours.mid(0, 256);
    colours_.resize(256, qRgb(0, 0, 0));
    if (!image_.isNull()) {
        image_.setColorTable(colours_);
        bits_ = image_.bits();
    }
}

void IndexedView::DrawBuffer(const PixelBuffer& buffer) {
    overlay_ = QImage();
    if (image_.isNull()) return;
    const int w = std::min<int>(buffer.width, image_.width());
    const int h = std::min<int>(buffer.height, image_.height());
    const uint8_t* src = buffer.data();
    if (!src || w <= 0 || h <= 0) {
        image_.fill(0);
    } else {
        // The view shows the buffer from its top-left corner: its top row is the
        // buffer's last.
        for (int y = 0; y < h; ++y) {
            const uint8_t* row =
                src + static_cast<size_t>(buffer.height - 1 - y) * static_cast<size_t>(buffer.width);
            std::memcpy(bits_ + y * stride_, row, static_cast<size_t>(w));
        }
    }
    Touch(0, image_.height());
}

void IndexedView::Touch(int y0, int y1) {
    if (y0 < dirtyTop_) dirtyTop_ = y0;
    if (y1 > dirtyBottom_) dirtyBottom_ = y1;
}

void IndexedView::SetPixelIndex(int x, int y, uint8_t index) {
    x -= origin_.x();
    y -= origin_.y();
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(image_.width()) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(image_.height()))
        return;
    bits_[y * stride_ + x] = index;
    if (y < dirtyTop_) dirtyTop_ = y;
    if (y >= dirtyBottom_) dirtyBottom_ = y + 1;
    if (!overlay_.isNull()) overlay_.setPixel(x, y, 0);
}

void IndexedView::SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    x -= origin_.x();
    y -= origin_.y();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    if (overlay_.isNull()) {
        overlay_ = QImage(image_.size(), QImage::Format_ARGB32);
        overlay_.fill(Qt::transparent);
    }
    overlay_.setPixel(x, y, qRgb(r, g, b));
    Touch(y, y + 1);
}

void IndexedView::FillRect(int left, int top, int right, int bottom, uint8_t index) {
    const QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).translated(-origin_) &
                    QRect(QPoint(0, 0), image_.size());
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(bits_ + y * stride_ + r.left(), index, static_cast<size_t>(r.width()));
    if (!overlay_.isNull()) {
        QPainter painter(&overlay_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(r, Qt::transparent);
    }
    Touch(r.top(), r.bottom() + 1);
}

QRect IndexedView::TakeDirty() {
    if (dirtyBottom_ <= dirtyTop_) return {};
    const QRect r(origin_.x(), origin_.y() + dirtyTop_, image_.width(), dirtyBottom_ - dirtyTop_);
    dirtyTop_ = 1 << 30;
    dirtyBottom_ = -1;
    return r;
}

void IndexedView::Paint(QPainter& painter, const QRect& clip) const {
    if (image_.isNull()) return;
    const QRect target = clip & Rect();
    if (target.isEmpty()) return;
    const QRect source = target.translated(-origin_);
    painter.drawImage(target.topLeft(), image_, source);
    if (!overlay_.isNull()) painter.drawImage(target.topLeft(), overlay_, source);
}

}  // namespace pixloom::shell
