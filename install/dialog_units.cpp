// Dialog units from a font, and placing controls and dialogs by them.
#include "install/dialog_units.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace install {

// Picks the dialogs' font, then turns positions given in units of that font into pixel geometry;
// the ids set while placing are what ControlById later searches by.
QFont DialogFont() {
    QFont font = QGuiApplication::font();
    font.setFamilies({QString::fromLatin1(kMetricSansFamily)});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void PlaceWidget(QWidget* control, const DialogUnits& u, int x, int y, int width, int height, int id) {
    control->setGeometry(u.Rect(x, y, width, height));
    // Id 0, the default of Place, leaves the control unnamed, so ControlById cannot find it.
    if (id != 0) {
        control->setProperty("controlId", id);
        control->setObjectName(QStringLiteral("id%1").arg(id));
    }
}

QWidget* ControlById(QWidget* dialog, int id) {
    return dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
}

void SizeAndCentre(QWidget* dialog, const DialogUnits& u, int width, int height) {
    dialog->setFixedSize(u.X(width), u.Y(height));
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // The screen's origin counts: on one starting at x 1920 and 1920 wide, a 400-pixel dialog goes
    // to 1920 + 760 = 2680.
    dialog->move(area.x() + (area.width() - dialog->width()) / 2,
                 area.y() + (area.height() - dialog->height()) / 2);
}

}  // namespace install
