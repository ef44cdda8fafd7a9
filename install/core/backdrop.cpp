// The backdrop's bands, anchors and positions.
#include "install/core/backdrop.h"

namespace install {
namespace {

// Works out the backdrop's geometry and colours in integer arithmetic, with no state kept between
// calls; both position functions pass their number through KnownPosition first, so an unknown one
// lands at the top left.
int KnownPosition(int position) { return position >= 0 && position <= 5 ? position : 0; }

// Multiplies before dividing, or the fraction would be lost: 255 with 240 of 480 rows left gives
// 61200 / 480 = 127.
uint32_t Scaled(int16_t part, int32_t remaining, int32_t height) {
    return static_cast<uint32_t>(part * remaining / height) & 0xFF;
}

}  // namespace

int BandHeight(int windowHeight) {
    // A height of 480 gives 512 / 128 = 4; at 223 the quotient is 1 and the minimum applies.
    const int band = (windowHeight + 32) / 128;
    return band < 2 ? 2 : band;
}

uint32_t BandColor(const RgbColor& color, int y, int windowHeight) {
    // Keeps Scaled from dividing by zero.
    if (windowHeight <= 0) return 0;
    const int32_t remaining = windowHeight - y;
    return Scaled(color.red, remaining, windowHeight) << 16 |
           Scaled(color.green, remaining, windowHeight) << 8 | Scaled(color.blue, remaining, windowHeight);
}

ScreenAnchor AnchorFor(int position, int w, int h) {
    using H = HorizontalAlign;
    using V = VerticalAlign;
    switch (KnownPosition(position)) {
    case 1: return {w / 2 + 5, 15, H::Centre, V::Top};
    case 2: return {w - 5, 15, H::Right, V::Top};
    case 3: return {15, h - 5, H::Left, V::Bottom};
    case 4: return {w / 2 + 5, h - 5, H::Centre, V::Bottom};
    case 5: return {w - 5, h - 5, H::Right, V::Bottom};
    default: return {15, 15, H::Left, V::Top};
    }
}

Point LogoPosition(int position, int w, int h, int logoWidth, int logoHeight) {
    const int position0 = KnownPosition(position);
    const int left = 10, centre = (w - logoWidth) / 2, right = w - logoWidth - 10;
    const int top = 10, bottom = h - logoHeight - 10;
    // Positions form two rows of three, so the remainder picks the column: 5 leaves 2, the right
    // column, in the bottom row.
    const int x = position0 % 3 == 0 ? left : position0 % 3 == 1 ? centre : right;
    return {x, position0 < 3 ? top : bottom};
}

int HeadlineHeight(int windowWidth) { return windowWidth <= 640 ? 36 : windowWidth <= 800 ? 42 : 48; }

}  // namespace install
