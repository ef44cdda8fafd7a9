// Dialog units: the dialogs are laid out in units of a quarter of the font's average
// character width across (bx / 4) and an eighth of its character height down (by / 8),
// so they grow with the font. With the program's font (DejaVu Sans Condensed at 14
// pixels) bx = 8 and by = 16, so a 170 x 124 dialog is 340 x 248 pixels; in the window
// tests the application font is Qt's default "Sans Serif" at 9 points (DejaVu Sans):
// bx = 7, by = 14, and the same dialog is 297 x 217 pixels.
#pragma once
#include <QRect>

class QFont;

namespace pixloom::shell {

struct DialogUnits {
    int bx = 8;   // average character width in pixels
    int by = 16;  // character height in pixels

    int X(int units) const { return units * bx / 4; }
    int Y(int units) const { return units * by / 8; }
    QRect Rect(int x, int y, int width, int height) const { return {X(x), Y(y), X(width), Y(height)}; }
};

// The base units of a font: its average character width and its height.
DialogUnits DialogBaseUnits(const QFont& font);

}  // namespace pixloom::shell
