// The setup window's backdrop in numbers: the colour bands, the six anchors of its texts,
// where the logo goes and how tall the headline is, for a window W x H pixels.
#pragma once
#include <cstdint>

#include "install/core/script.h"

namespace install {

// The height of one colour band: (H + 32) / 128, at least 2.
int BandHeight(int windowHeight);

// The colour of the band whose top row is y, as 0xRRGGBB: COLOR x (H - y) / H in 32-bit
// integer arithmetic, each part kept to its low 8 bits as an RGB value keeps it.
uint32_t BandColor(const RgbColor& color, int y, int windowHeight);

enum class HorizontalAlign { Left, Centre, Right };
enum class VerticalAlign { Top, Bottom };  // Bottom: y is the bottom edge of the text

struct ScreenAnchor {
    int x, y;
    HorizontalAlign horizontal;
    VerticalAlign vertical;
};

// The anchor of position 0..5. Any other position is read as 0, the one a script gets
// when it names none.
ScreenAnchor AnchorFor(int position, int windowWidth, int windowHeight);

struct Point {
    int x, y;
};
// The top left corner of a logo w x h at LOGOPOS position, 10 pixels in from the edges
// (a position outside 0..5 is read as 0).
Point LogoPosition(int position, int windowWidth, int windowHeight, int logoWidth, int logoHeight);

// The headline's height in pixels: 36 up to 640 pixels of width, 42 up to 800, then 48.
int HeadlineHeight(int windowWidth);

// The white text is drawn this far up and to the left of its black shadow.
constexpr int kShadowOffset = 5;

}  // namespace install
