// Dialog units: the dialogs are laid out in units of a quarter of the font's average
// character width across (bx / 4) and an eighth of its character height down (by / 8),
// so they grow with the font. With the program's font (DejaVu Sans Condensed at 14
// pixels) bx = 8 and by = 16, so a 170 x 124 dialog is 340 x 248 pixels; in the window
// tests the application font is Qt's default "Sans Serif" at 9 points (DejaVu Sans):
// bx = 7, by = 14, and the same dialog is 297 x 217 pixels.
#pragma once
#include "desktop/dialog_units.h"

namespace pixloom::shell {

using desktop::DialogUnits;

// The base units of a font: its letter width and its height.
inline DialogUnits DialogBaseUnits(const QFont& font) { return desktop::DialogUnitsOf(font); }

}  // namespace pixloom::shell
