#include "shell/layout_units.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

namespace pixloom::shell {

LayoutUnits MeasureLayoutUnits(const QFont& font, const QStyle& style) {
    const QFontMetrics m(font);
    LayoutUnits u;
    u.X = m.averageCharWidth();
    if (u.X <= 0) u.X = m.horizontalAdvance(QLatin1Char('x'));
    u.Y = m.height() / 2;
    // The arrows of a scroll bar are square, as wide as a vertical bar is thick; a
    // horizontal bar is as high.
    const int extent = style.pixelMetric(QStyle::PM_ScrollBarExtent);
    u.scrollBarHeight = extent;
    u.arrowWidth = extent;
    u.arrowHeight = extent;
    return u;
}

const LayoutUnits& Units() {
    static const LayoutUnits units = MeasureLayoutUnits(QApplication::font(), *QApplication::style());
    return units;
}

}  // namespace pixloom::shell
