/*
 * Derives a font's dialog base units from its pixel metrics, taking the width through LetterWidth.
 */
#include "desktop/dialog_units.h"

#include <QFontMetrics>
#include <algorithm>

namespace desktop {

int LetterWidth(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the mean, so adding 1 before halving rounds it: 400 gives 15,
    // then 8.
    return std::max(1, (letters / 26 + 1) / 2);
}

DialogUnits DialogUnitsOf(const QFont& font) {
    DialogUnits u;
    u.bx = LetterWidth(font);
    u.by = std::max(1, QFontMetrics(font).height());
    return u;
}

}  // namespace desktop
