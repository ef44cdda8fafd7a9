// The measures both desktop programs lay out by: the width of a font's letters, and the
// dialog units of a font, a quarter of that width across and an eighth of the
// character height down, so that dialogs grow with the font.
#pragma once
#include <QRect>

class QFont;

namespace desktop {

// The mean advance of the 52 letters, rounded, and at least 1: the width of running
// text rather than the font's own average over all its glyphs, which is narrower and
// lets labels outgrow their boxes.
int LetterWidth(const QFont& font);

struct DialogUnits {
    int bx = 8;   // average character width in pixels
    int by = 16;  // character height in pixels

    int X(int units) const { return units * bx / 4; }
    int Y(int units) const { return units * by / 8; }
    QRect Rect(int x, int y, int width, int height) const { return {X(x), Y(y), X(width), Y(height)}; }
};

// The base units of a font: its letter width and its height (at least 1 each).
DialogUnits DialogUnitsOf(const QFont& font);

}  // namespace desktop
