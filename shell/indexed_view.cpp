/*
 * Keeps a picture as palette indices in image_ and as colours in shown_, with an optional overlay
 * of outline pixels, and puts off colouring until it is needed. Some stores colour their pixels at
 * once; others only set bits in marks_, which Flush turns into stale_ bits and a wider changed
 * rectangle. TakeDirty hands that rectangle out and resets it, and Paint colours the stale parts
 * under its clip before drawing. A caller's buffer can also be watched and copied in later. The
 * stores use pointers cached by Planes, which must run again whenever an image is replaced.
 */
#include "shell/indexed_view.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>

#include <QPainter>

#include "program/program.h"
#include "engine/worker_pool.h"
#include "program/program_palette.h"

namespace pixloom::shell {
namespace {

// out[i] = table[in[i]] for n pixels; eight indices read at a time, which takes about
// half the time of one at a time.
void Colour(const uchar* in, QRgb* out, const QRgb* table, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, in + i, 8);
        QRgb* o = out + i;
        // The lowest byte of v is the first pixel, which holds on a little-endian machine.
        o[0] = table[v & 255];
        o[1] = table[(v >> 8) & 255];
        o[2] = table[(v >> 16) & 255];
        o[3] = table[(v >> 24) & 255];
        o[4] = table[(v >> 32) & 255];
        o[5] = table[(v >> 40) & 255];
        o[6] = table[(v >> 48) & 255];
        o[7] = table[v >> 56];
    }
    for (; i < n; ++i) out[i] = table[in[i]];
}

}  // namespace

QVector<QRgb> PaletteColours(const Program& p) {
    // A count of zero or less gives an empty table; SetColours fills up what is missing.
    const int n = p.settings.ColorCount > 0 ? p.settings.ColorCount : 0;
    QVector<QRgb> colours(n);
    for (int i = 0; i < n; ++i) {
        const PaletteEntry e = EntryOrBlack(p, i);
        colours[i] = qRgb(e.red, e.green, e.blue);
    }
    return colours;
}

// Refreshes the cached pointers, strides and own_. It has to follow whatever may move the pixel
// memory: a new image, a new colour table or a fill can each make QImage detach.
void IndexedView::Planes() {
    bits_ = image_.isNull() ? nullptr : image_.bits();
    stride_ = image_.isNull() ? 0 : image_.bytesPerLine();
    rgb_ = shown_.isNull() ? nullptr : reinterpret_cast<QRgb*>(shown_.bits());
    rgbStride_ = shown_.isNull() ? 0 : shown_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    if (marks_.size() != static_cast<size_t>(height_)) marks_.assign(static_cast<size_t>(height_), 0);
    if (stale_.size() != static_cast<size_t>(height_)) stale_.assign(static_cast<size_t>(height_), 0);
    // Each row is split into parts of 1 << shift pixels, so that one 32-bit word can mark them. A
    // width of 1000 gives shift 5, as 999 >> 5 is 31: parts of 32 pixels. A width of 1025 needs
    // shift 6.
    int shift = 0;  // 32 parts a row at most
    while ((width_ - 1) >> shift >= 32) ++shift;
    own_.shift = shift;
    // No index pointer is offered while an outline is up: a store made through it would not clear
    // the outline's pixels.
    own_.indices = overlayBits_ ? nullptr : bits_;
    own_.rows = marks_.data();
    own_.stride = stride_;
    own_.left = 0;
    own_.top = 0;
    own_.width = width_;
    own_.height = height_;
}

void IndexedView::Place(QPoint origin, QSize size) {
    if (origin != origin_) {
        origin_ = origin;
        Planes();
    }
    // With the size unchanged the pixels stay, and only the origin has moved.
    if (size == image_.size() && !image_.isNull()) return;
    watched_ = nullptr;  // it may lie outside now
    named_.clear();
    namedTop_ = 1 << 30;
    namedBottom_ = -1;
    DropOverlay();
    overlay_ = QImage();
    overlayLeft_ = false;
    if (size.isEmpty()) {
        image_ = shown_ = QImage();
        width_ = height_ = 0;
    } else {
        width_ = size.width();
        height_ = size.height();
        image_ = QImage(size, QImage::Format_Indexed8);
        image_.setColorTable(colours_);
        image_.fill(0);
        shown_ = QImage(size, QImage::Format_RGB32);
    }
    Planes();
    // Left and top very large, right and bottom at -1: an empty rectangle that the first call of
    // Changed replaces entirely.
    changedLeft_ = changedTop_ = 1 << 30;
    changedRight_ = changedBottom_ = -1;
    RenderAll();
}

void IndexedView::SetColours(const QVector<QRgb>& colours) {
    // Pixel values beyond the palette's entries have no colour of their own: the table
    // is filled up to 256 entries with black, so every byte value has one.
    colours_ = colours.mid(0, 256);
    colours_.resize(256, qRgb(0, 0, 0));
    if (!image_.isNull()) image_.setColorTable(colours_);
    Planes();
    RenderAll();
}

// Calls job on row ranges [a, b) that together cover top to bottom, either once on the calling
// thread or in bands on the pool. A job may therefore write only to data of its own rows, unless
// it takes a lock or uses an atomic. The pixels argument is an estimate of the work and decides
// between the two.
void IndexedView::ForRows(int top, int bottom, const std::function<void(int, int)>& job, int64_t pixels) {
    // Below about a quarter of a megapixel, waking the threads costs more than they save.
    constexpr int64_t kPoolPixels = 1 << 18;
    constexpr int kBandPixels = 1 << 15;
    if (bottom <= top) return;
    if (pool_ == nullptr || pixels < kPoolPixels || ParallelThreads() < 2) {
        job(top, bottom);
        return;
    }
    // For a width of 1000 a band has 32768 / 1000 = 32 rows; 1000 rows then make 32 bands, the
    // last with 8 rows.
    const int rows = std::max(1, kBandPixels / std::max(width_, 1));
    const int bands = (bottom - top + rows - 1) / rows;
    pool_->ForEach(bands, [&](int i) { job(top + i * rows, std::min(bottom, top + (i + 1) * rows)); });
}

// Colours the stale parts of rows y0 to y1 - 1 that are also in parts, and clears just those bits.
// Parts outside the clip stay stale until a later paint reaches them.
void IndexedView::RenderStale(int y0, int y1, uint32_t parts) {
    const int part = 1 << own_.shift;
    for (int y = y0; y < y1; ++y) {
        uint32_t marks = stale_[static_cast<size_t>(y)] & parts;
        if (marks == 0) continue;
        stale_[static_cast<size_t>(y)] &= ~marks;
        while (marks != 0) {
            const int first = std::countr_zero(marks);
            // Neighbouring parts are coloured in one go. Marks of binary 1110 give first 1 and run
            // 3, so the pixels from part 1 up to the start of part 4 are done together.
            const int run = std::countr_one(marks >> first);  // parts first .. first + run - 1
            marks = first + run >= 32 ? 0 : marks & ~((2u << (first + run - 1)) - 1);
            RenderPart(y, first * part, std::min(width_, (first + run) * part));
        }
    }
}

void IndexedView::RenderPart(int y, int x0, int x1) {
    const QRgb* table = colours_.constData();
    const uchar* in = bits_ + y * stride_;
    QRgb* out = rgb_ + y * rgbStride_;
    Colour(in + x0, out + x0, table, x1 - x0);
    // The outline goes on after the indices' colours, so that colouring a part again does not lose
    // it.
    if (!overlayBits_ || overlayRows_[static_cast<size_t>(y)] == 0) return;
    const QRgb* over = overlayBits_ + y * overlayStride_;
    for (int x = x0; x < x1; ++x)
        if (qAlpha(over[x]) != 0) out[x] = over[x];
}

// Only leaves a note for Flush, so several changes to the whole picture before a repaint cost one
// colouring.
void IndexedView::RenderAll() { renderAll_ = !image_.isNull(); }

void IndexedView::Flush(bool take) {
    // The watched buffer comes first, since copying it in may set marks that the steps below must
    // collect.
    if (take && watched_) TakeWatched();
    if (renderAll_) {
        // Every part shows anew, coloured when it is painted.
        renderAll_ = false;
        std::fill(marks_.begin(), marks_.end(), 0u);
        std::fill(stale_.begin(), stale_.end(), ~0u);
        Changed(0, 0, width_, height_);
        return;
    }
    // The parts of rows that pixels were stored into: they show anew, coloured when
    // they are painted.
    int top = -1, bottom = -1;
    // The columns marked on all rows are merged, so the rectangle may cover more than was stored.
    // With parts of 32 pixels, part 2 marked on row 3 and part 4 on row 9 give columns 64 to 159
    // and rows 3 to 9.
    uint32_t parts = 0;
    for (int y = 0; y < height_; ++y)
        if (const uint32_t marks = marks_[static_cast<size_t>(y)]; marks != 0) {
            if (top < 0) top = y;
            bottom = y + 1;
            parts |= marks;
            stale_[static_cast<size_t>(y)] |= marks;
            marks_[static_cast<size_t>(y)] = 0;
        }
    if (top < 0) return;
    const int part = 1 << own_.shift;
    Changed(std::countr_zero(parts) * part, top, std::min(width_, (32 - std::countl_zero(parts)) * part),
            bottom);
}

// Starts following a caller's buffer, whose rows run bottom-up: its row 0 lies on the area's
// lowest row. The pointer is kept and read again at later takes, so the buffer must stay valid
// until Unwatch has returned. False means that nothing new is watched.
bool IndexedView::Watch(WatchKind kind, const uint8_t* pixels, int x0, int y0, int width, int height) {
    const bool changes = kind == WatchKind::Changes;
    // A pixel plotted under an outline must clear it, whatever its index.
    if (changes && overlayBits_) return false;
    const QRect area(x0, y0, width, height);
    if (!pixels || area.isEmpty() || !QRect(0, 0, width_, height_).contains(area)) return false;
    // Changes needs a buffer that already equals the view; otherwise old differences would count
    // as changes at the first take.
    if (changes)
        for (int r = 0; r < height; ++r)
            if (std::memcmp(pixels + static_cast<size_t>(r) * static_cast<size_t>(width),
                            bits_ + (area.y() + height - 1 - r) * stride_ + area.x(),
                            static_cast<size_t>(width)) != 0)
                return false;
    watched_ = pixels;
    watchedWidth_ = width;
    watchedHeight_ = height;
    watchedAt_ = area.topLeft();
    watchedKind_ = kind;
    // One column range per view row; a second value of 0 means none is named, which no real range
    // can have as its end.
    if (kind == WatchKind::Rows) named_.assign(static_cast<size_t>(height_), {0, 0});
    return true;
}

// Notes that columns c0 to c1 - 1 of a buffer row are ready to show. The pixels are normally
// copied later, in TakeRows.
void IndexedView::ShowRow(int row, int c0, int c1) {
    if (!watched_ || watchedKind_ != WatchKind::Rows || row < 0 || row >= watchedHeight_) return;
    c0 = std::max(c0, 0);
    c1 = std::min(c1, watchedWidth_);
    if (c0 >= c1) return;
    const int y = watchedAt_.y() + watchedHeight_ - 1 - row;
    std::pair<int, int>& part = named_[static_cast<size_t>(y)];
    const int left = watchedAt_.x() + c0, right = watchedAt_.x() + c1;
    // Only one range is kept per row, so ranges merge if they overlap or touch. After 10 to 20,
    // naming 20 to 30 gives 10 to 30; naming 40 to 50 next takes 10 to 30 at once, as merging
    // would also show the columns between.
    if (part.second != 0 && (left > part.second || right < part.first)) {
        // A part apart from the one named before: that one shows now.
        const int cleared = TakeRow(y);
        Changed(part.first, y, part.second, y + 1);
        part = {0, 0};
        OverlayCleared(cleared);
    }
    part = part.second == 0 ? std::pair{left, right}
                            : std::pair{std::min(part.first, left), std::max(part.second, right)};
    namedTop_ = std::min(namedTop_, y);
    namedBottom_ = std::max(namedBottom_, y + 1);
}

// Copies the range named on view row y into the indices and marks its parts stale. It returns how
// many outline pixels went instead of calling OverlayCleared, because it runs on pool threads and
// that call may drop the overlay the other bands are using. The caller also has to report the
// change and reset the range.
int IndexedView::TakeRow(int y) {
    std::pair<int, int>& part = named_[static_cast<size_t>(y)];
    const int r = watchedAt_.y() + watchedHeight_ - 1 - y;
    const uint8_t* in = watched_ + static_cast<size_t>(r) * static_cast<size_t>(watchedWidth_) +
                        (part.first - watchedAt_.x());
    std::memcpy(bits_ + y * stride_ + part.first, in, static_cast<size_t>(part.second - part.first));
    const int cleared = overlayBits_ ? ClearOverlayRow(y, part.first, part.second) : 0;
    const int from = part.first >> own_.shift, to = (part.second - 1) >> own_.shift;
    // Sets the bits from .. to: for 2 and 4 this is 31 & ~3 = 28, parts 2, 3 and 4.
    stale_[static_cast<size_t>(y)] |= (to == 31 ? ~0u : (2u << to) - 1) & ~((1u << from) - 1);
    return cleared;
}

void IndexedView::Unwatch() {
    // A last take, so that pixels written since the previous one are not lost.
    if (watched_) TakeWatched();
    watched_ = nullptr;
    named_.clear();
}

void IndexedView::TakeRows() {
    if (namedBottom_ <= namedTop_) return;
    const int top = namedTop_, bottom = namedBottom_;
    namedTop_ = 1 << 30;
    namedBottom_ = -1;
    int left = width_, right = 0;
    int64_t pixels = 0;
    for (int y = top; y < bottom; ++y)
        if (const auto& part = named_[static_cast<size_t>(y)]; part.second != 0) {
            left = std::min(left, part.first);
            right = std::max(right, part.second);
            pixels += part.second - part.first;
        }
    // The outline's pixels under the rows go, each band counting its own.
    std::atomic<int> cleared{0};
    ForRows(
        top, bottom,
        [&](int a, int b) {
            int band = 0;
            for (int y = a; y < b; ++y)
                if (named_[static_cast<size_t>(y)].second != 0) {
                    band += TakeRow(y);
                    named_[static_cast<size_t>(y)] = {0, 0};
                }
            cleared += band;
        },
        pixels);
    if (right > left) Changed(left, top, right, bottom);
    // The total is settled only when all bands are done, since this may drop the overlay.
    OverlayCleared(cleared.load());
}

void IndexedView::TakeWatched() {
    if (watchedKind_ == WatchKind::Rows) {
        TakeRows();
        return;
    }
    const int shift = own_.shift;
    // Rows y0 .. y1 - 1 of the view; the part changed (for WatchKind::Changes) widens
    // `changed`: left, top, right, bottom.
    auto take = [&](int y0, int y1, std::array<int, 4>& changed) {
        for (int y = y0; y < y1; ++y) {
            const int r = watchedAt_.y() + watchedHeight_ - 1 - y;
            const uint8_t* in = watched_ + static_cast<size_t>(r) * static_cast<size_t>(watchedWidth_);
            uint8_t* out = bits_ + y * stride_ + watchedAt_.x();
            uint32_t& marks = marks_[static_cast<size_t>(y)];
            // An outline over a pixel goes when the pixel is plotted, even with the index it had.
            if (overlayBits_ && overlayRows_[static_cast<size_t>(y)] > 0) {
                const QRgb* over = overlayBits_ + y * overlayStride_ + watchedAt_.x();
                for (int c = 0; c < watchedWidth_ && overlayBits_; ++c)
                    if (over[c] != 0 && in[c] != 0) {
                        out[c] = in[c];
                        // Marked here because the comparison further down would find the index
                        // equal and leave the outline's colour standing.
                        marks |= 1u << ((watchedAt_.x() + c) >> shift);
                        ClearOverlay(y, watchedAt_.x() + c, watchedAt_.x() + c + 1);
                    }
            }
            if (watchedKind_ == WatchKind::Changes) {
                // TakeChanges has coloured these pixels already, so they go into the exact
                // rectangle and not into marks_.
                if (const auto [first, last] = TakeChanges(y, in, out); last >= 0) {
                    changed[0] = std::min(changed[0], watchedAt_.x() + first);
                    changed[1] = std::min(changed[1], y);
                    changed[2] = std::max(changed[2], watchedAt_.x() + last + 1);
                    changed[3] = y + 1;
                }
                continue;
            }
            // Eight bytes at a time: most are unchanged, or not plotted yet (0).
            for (int c = 0; c < watchedWidth_; c += 8) {
                const int end = std::min(c + 8, watchedWidth_);
                if (end - c == 8) {
                    uint64_t a, b;
                    std::memcpy(&a, in + c, 8);
                    std::memcpy(&b, out + c, 8);
                    // A zero in the buffer leaves the view's pixel alone, so eight zeros can be
                    // skipped whatever the view holds.
                    if (a == b || a == 0) continue;
                }
                for (int k = c; k < end; ++k)
                    if (in[k] != 0 && in[k] != out[k]) {
                        out[k] = in[k];
                        marks |= 1u << ((watchedAt_.x() + k) >> shift);
                    }
            }
        }
    };
    constexpr std::array<int, 4> kNone = {1 << 30, 1 << 30, -1, -1};
    std::array<int, 4> changed = kNone;
    const int top = watchedAt_.y(), bottom = watchedAt_.y() + watchedHeight_;
    if (overlayBits_) {
        // The outline is cleared one pixel after the other.
        take(top, bottom, changed);
    } else {
        // Rows apart on the pool, each band with its own part changed.
        std::mutex merge;
        ForRows(
            top, bottom,
            [&](int a, int b) {
                std::array<int, 4> band = kNone;
                take(a, b, band);
                // Bands finish in no fixed order, and all of them widen the same rectangle.
                const std::lock_guard<std::mutex> lock(merge);
                changed = {std::min(changed[0], band[0]), std::min(changed[1], band[1]),
                           std::max(changed[2], band[2]), std::max(changed[3], band[3])};
            },
            static_cast<int64_t>(watchedWidth_) * watchedHeight_);
    }
    // Stays at -1 when nothing changed, and also for the kind that goes by marks_, whose rows
    // Flush reports.
    if (changed[2] >= 0) Changed(changed[0], changed[1], changed[2], changed[3]);
}

// Brings one row up to date in both indices and colours. Returns the first and last changed
// column, counted from the watched area's left edge; last is -1 when the row is unchanged.
std::pair<int, int> IndexedView::TakeChanges(int y, const uint8_t* in, uint8_t* out) const {
    // Most of a row is as it was: 32 bytes are compared at once, and eight bytes that
    // differ are taken and coloured together (those that did not change stay the same).
    const QRgb* table = colours_.constData();
    QRgb* colour = rgb_ + y * rgbStride_ + watchedAt_.x();
    int first = watchedWidth_, last = -1;
    int c = 0;
    for (; c + 8 <= watchedWidth_; c += 8) {
        if (c % 32 == 0 && c + 32 <= watchedWidth_) {
            uint64_t a[4], b[4];
            std::memcpy(a, in + c, 32);
            std::memcpy(b, out + c, 32);
            if (((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0) {
                // With the loop's own step of 8 this moves on by 32.
                c += 24;
                continue;
            }
        }
        uint64_t a, b;
        std::memcpy(&a, in + c, 8);
        std::memcpy(&b, out + c, 8);
        if (a == b) continue;
        std::memcpy(out + c, &a, 8);
        Colour(in + c, colour + c, table, 8);
        const uint64_t d = a ^ b;  // little-endian: byte k is bits 8k .. 8k + 7
        // If only bytes 2 and 5 of the eight differ, the lowest set bit lies in 16 .. 23 and the
        // highest in 40 .. 47, which gives c + 2 and c + 5.
        first = std::min(first, c + std::countr_zero(d) / 8);
        last = c + (63 - std::countl_zero(d)) / 8;
    }
    for (; c < watchedWidth_; ++c)
        if (in[c] != out[c]) {
            out[c] = in[c];
            colour[c] = table[in[c]];
            first = std::min(first, c);
            last = c;
        }
    return {first, last};
}

// Widens the rectangle for the next TakeDirty. Coordinates are the picture's, without the origin,
// and x1 and y1 lie just outside.
void IndexedView::Changed(int x0, int y0, int x1, int y1) {
    if (x0 < changedLeft_) changedLeft_ = x0;
    if (x1 > changedRight_) changedRight_ = x1;
    if (y0 < changedTop_) changedTop_ = y0;
    if (y1 > changedBottom_) changedBottom_ = y1;
}

// Ends the outline without colouring what lay under it: Place and DrawBuffer ask for the whole
// view afterwards, and OverlayCleared comes here only when no outline pixel is left.
void IndexedView::DropOverlay() {
    if (!overlayBits_) return;
    // The image stays for the next outline, cleared only then.
    if (overlayPixels_ > 0) overlayLeft_ = true;
    overlayPixels_ = 0;
    overlayRows_.clear();
    overlaySpans_.clear();
    overlayBits_ = nullptr;
    overlayStride_ = 0;
    // With the overlay gone, own_ offers the index pointer again.
    Planes();
}

void IndexedView::ClearOverlay(int y, int x0, int x1) {
    if (overlayRows_[static_cast<size_t>(y)] == 0) return;
    OverlayCleared(ClearOverlayRow(y, x0, x1));
}

// Removes the outline's pixels in columns x0 to x1 - 1 of one row and returns their number; the
// caller must pass it to OverlayCleared, or the total goes wrong. The row's span only bounds where
// its pixels may be, as it does not shrink when some are cleared.
int IndexedView::ClearOverlayRow(int y, int x0, int x1) {
    int& left = overlayRows_[static_cast<size_t>(y)];
    const int had = left;
    if (had == 0) return 0;
    QRgb* over = overlayBits_ + y * overlayStride_;
    const auto [first, last] = overlaySpans_[static_cast<size_t>(y)];
    if (x0 <= first && x1 >= last) {
        // All of the outline on the row goes, without looking for its pixels.
        std::fill(over + first, over + last, QRgb{0});
        left = 0;
        return had;
    }
    for (int x = std::max(x0, first); x < std::min(x1, last) && left > 0; ++x)
        if (over[x] != 0) {
            over[x] = 0;
            --left;
        }
    return had - left;
}

void IndexedView::OverlayCleared(int pixels) {
    if (!overlayBits_) return;
    overlayPixels_ -= pixels;
    if (overlayPixels_ == 0) DropOverlay();
}

void IndexedView::DrawBuffer(const PixelBuffer& buffer) {
    DropOverlay();
    if (image_.isNull()) return;
    const int w = std::min<int>(buffer.width, image_.width());
    const int h = std::min<int>(buffer.height, image_.height());
    const uint8_t* src = buffer.data();
    // Where the buffer is smaller than the view, or has no data, index 0 remains.
    image_.fill(0);
    Planes();
    if (src && w > 0 && h > 0) {
        // The view shows the buffer from its top-left corner: its top row is the
        // buffer's last.
        for (int y = 0; y < h; ++y) {
            // With a buffer 100 rows high and a view of 60, view row 0 shows buffer row 99 and
            // view row 59 shows buffer row 40.
            const uint8_t* row =
                src + static_cast<size_t>(buffer.height - 1 - y) * static_cast<size_t>(buffer.width);
            std::memcpy(bits_ + y * stride_, row, static_cast<size_t>(w));
        }
    }
    RenderAll();
}

void IndexedView::SetPixelIndex(int x, int y, uint8_t index) {
    // As unsigned, a negative coordinate becomes a huge one, so one comparison covers both ends.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(height_))
        return;
    bits_[y * stride_ + x] = index;
    rgb_[y * rgbStride_ + x] = colours_.constData()[index];
    if (overlayBits_) ClearOverlay(y, x, x + 1);
    Changed(x, y, x + 1, y + 1);
}

void IndexedView::SetRowIndices(int x, int y, const uint8_t* indices, int count) {
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) return;
    // With x = -3, ten indices and a view 5 wide, first is 3 and last is 8: indices 3 to 7 land on
    // columns 0 to 4.
    int first = 0, last = count;  // the part of the run inside the view
    if (x < 0) first = -x;
    if (x + last > width_) last = width_ - x;
    if (first >= last) return;
    std::memcpy(bits_ + y * stride_ + x + first, indices + first, static_cast<size_t>(last - first));
    if (overlayBits_) ClearOverlay(y, x + first, x + last);
    // Coloured at the next repaint, with whatever else is new there.
    const int from = (x + first) >> own_.shift, to = (x + last - 1) >> own_.shift;
    // No call of Changed is needed: Flush finds these marks and widens the rectangle.
    marks_[static_cast<size_t>(y)] |= (to == 31 ? ~0u : (2u << to) - 1) & ~((1u << from) - 1);
}

// Stores count pixels upwards from row y, taking every stride-th index, and colours them at once.
void IndexedView::SetColumnIndices(int x, int y, const uint8_t* indices, ptrdiff_t stride, int count) {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_)) return;
    // Pixel i lies on row y - i: those from y - height_ + 1 .. y inside the view.
    const int first = std::max(0, y - height_ + 1), last = std::min(count, y + 1);
    if (first >= last) return;
    const QRgb* table = colours_.constData();
    uchar* cell = bits_ + (y - first) * stride_ + x;
    QRgb* out = rgb_ + (y - first) * rgbStride_ + x;
    for (int i = first; i < last; ++i, cell -= stride_, out -= rgbStride_) {
        *cell = indices[i * stride];
        *out = table[*cell];
    }
    for (int i = first; i < last && overlayBits_; ++i) ClearOverlay(y - i, x, x + 1);
    Changed(x, y - (last - 1), x + 1, y - first + 1);
}

// Draws one outline pixel. The index underneath stays as it was, so the picture's colour can
// return when the outline goes.
void IndexedView::SetPixelRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (!overlayBits_) {
        if (overlay_.isNull()) {
            overlay_ = QImage(image_.size(), QImage::Format_ARGB32);
            overlay_.fill(Qt::transparent);
        } else if (overlayLeft_) {
            overlay_.fill(Qt::transparent);
        }
        overlayLeft_ = false;
        overlayBits_ = reinterpret_cast<QRgb*>(overlay_.bits());
        overlayStride_ = overlay_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        overlayRows_.assign(static_cast<size_t>(height_), 0);
        overlaySpans_.assign(static_cast<size_t>(height_), {0, 0});
        Planes();
    }
    QRgb& over = overlayBits_[y * overlayStride_ + x];
    // Only a pixel not yet in the outline is counted, so drawing one twice keeps the totals right.
    // Zero is a reliable sign of none, as qRgb sets full alpha even for black.
    if (over == 0) {
        ++overlayPixels_;
        std::pair<int, int>& span = overlaySpans_[static_cast<size_t>(y)];
        span = overlayRows_[static_cast<size_t>(y)]++ == 0
                   ? std::pair{x, x + 1}
                   : std::pair{std::min(span.first, x), std::max(span.second, x + 1)};
    }
    over = rgb_[y * rgbStride_ + x] = qRgb(r, g, b);
    Changed(x, y, x + 1, y + 1);
}

void IndexedView::FillRect(int left, int top, int right, int bottom, uint8_t index) {
    // The arguments right and bottom lie just outside the rectangle, while QRect's own right() and
    // bottom() are its last pixels, hence the - 1 here and the + 1 below.
    const QRect r =
        QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), image_.size());
    if (r.isEmpty()) return;
    const QRgb colour = colours_.constData()[index];
    for (int y = r.top(); y <= r.bottom(); ++y) {
        std::memset(bits_ + y * stride_ + r.left(), index, static_cast<size_t>(r.width()));
        std::fill_n(rgb_ + y * rgbStride_ + r.left(), r.width(), colour);
        if (overlayBits_) ClearOverlay(y, r.left(), r.right() + 1);
    }
    Changed(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

// Returns the rectangle to repaint, shifted by the origin, and starts a new one; it is empty if
// nothing changed. Watched pixels are brought in here.
QRect IndexedView::TakeDirty() {
    Flush();
    if (changedRight_ <= changedLeft_ || changedBottom_ <= changedTop_) return {};
    const QRect r(origin_.x() + changedLeft_, origin_.y() + changedTop_, changedRight_ - changedLeft_,
                  changedBottom_ - changedTop_);
    changedLeft_ = changedTop_ = 1 << 30;
    changedRight_ = changedBottom_ = -1;
    return r;
}

void IndexedView::Paint(QPainter& painter, const QRect& clip) {
    if (shown_.isNull()) return;
    Flush(false);  // what is watched shows at the repaint asked for
    const QRect target = clip & Rect();
    if (target.isEmpty()) return;
    // The colours of the parts under the clip that changed since they were last painted.
    const QRect own = target.translated(-origin_);
    const int from = own.left() >> own_.shift, to = own.right() >> own_.shift;
    const uint32_t parts = (to == 31 ? ~0u : (2u << to) - 1) & ~((1u << from) - 1);
    int64_t stale = 0;
    for (int y = own.top(); y <= own.bottom(); ++y)
        stale += std::popcount(stale_[static_cast<size_t>(y)] & parts);
    // The count of stale parts times the pixels in a part tells ForRows whether the pool is worth
    // waking. All colouring is finished before the image is drawn.
    if (stale > 0)
        ForRows(
            own.top(), own.bottom() + 1, [this, parts](int a, int b) { RenderStale(a, b, parts); },
            stale << own_.shift);
    painter.drawImage(target.topLeft(), shown_, target.translated(-origin_));
}

}  // namespace pixloom::shell
