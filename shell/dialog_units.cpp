#include "shell/dialog_units.h"

#include <QFontMetrics>

namespace pixloom::shell {

// The width is the mean advance of the 52 letters, rounded: the width of running text
// rather than the font's own average over all its glyphs, which is narrower and lets
// labels outgrow their boxes.
DialogUnits DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {(letters / 26 + 1) / 2, metrics.height()};
}

}  // namespace pixloom::shell
