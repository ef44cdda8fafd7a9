#include "shell/layout_units.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>

#include "desktop/dialog_units.h"

namespace pixloom::shell {

LayoutUnits MeasureLayoutUnits(const QFont& font, const QStyle& style) {
    const QFontMetrics m(font);
    LayoutUnits u;
    // The average width of the 52 letters: a proportional font's own average (its
    // typical glyph) runs narrower than the texts laid out in these units.
    u.X = desktop::LetterWidth(font);
    u.Y = m.height() / 2;
    // The arrows of a scroll bar are square, as wide as a vertical bar is thick; a
    // horizontal bar is as high.
    const int extent = style.pixelMetric(QStyle::PM_ScrollBarExtent);
    u.scrollBarHeight = extent;
    u.arrowWidth = extent;
    u.arrowHeight = extent;
    return u;
}

void UseLayoutFont() {
    const QString family = QStringLiteral("DejaVu Sans Condensed");
    if (!QFontDatabase::families().contains(family)) return;
    QFont font(family);
    font.setPixelSize(14);
    QApplication::setFont(font);
}

const LayoutUnits& Units() {
    static const LayoutUnits units = MeasureLayoutUnits(QApplication::font(), *QApplication::style());
    return units;
}

}  // namespace pixloom::shell
