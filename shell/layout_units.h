// The layout units of the main window and the system measures the parameter panel
// uses, taken once at start-up from the application font and the style.
#pragma once

class QFont;
class QStyle;

namespace pixloom::shell {

struct LayoutUnits {
    int X = 8;                 // average letter width of the application font
    int Y = 8;                 // half its character height (integer division)
    int scrollBarHeight = 16;  // h: the height of a horizontal scroll bar
    int arrowWidth = 16;       // bw x bh: the size of the style's scroll-bar arrow
    int arrowHeight = 16;
    int ControlHeight() const { return 3 * Y; }
};

// Makes DejaVu Sans Condensed at 14 pixels the application's font where it is installed
// (Debian's fonts-dejavu-extra): its units are 8 x 8, the sizes this layout was drawn
// for, the same on every such machine. Without it the desktop's font is measured as it is.
void UseLayoutFont();
// Measures the units from a font and a style.
LayoutUnits MeasureLayoutUnits(const QFont& font, const QStyle& style);
// The units of the running application (measured on the first call).
const LayoutUnits& Units();

}  // namespace pixloom::shell
