// Static texts, buttons and black frames for the dialogs.
#include "install/controls.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace install {

QLabel* AddText(QWidget* dialog, const DialogUnits& u, const QString& text, TextStyle style, int x, int y,
                int width, int height, int id) {
    auto* label = new QLabel(text, dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(style != TextStyle::NoWrap);
    label->setAlignment((style == TextStyle::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    return Place(label, u, x, y, width, height, id);
}

QPushButton* AddButton(QWidget* dialog, const DialogUnits& u, const QString& text, bool isDefault, int x,
                       int y, int width, int height, int id) {
    auto* button = new QPushButton(text, dialog);
    // Enter presses the button that has the focus; with the focus anywhere else it
    // presses the dialog's default button.
    button->setAutoDefault(true);
    button->setDefault(isDefault);
    return Place(button, u, x, y, width, height, id);
}

QWidget* AddBlackFrame(QWidget* dialog, const DialogUnits& u, int x, int y, int width, int height, int id) {
    auto* frame = new QFrame(dialog);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(palette);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return Place(frame, u, x, y, width, height, id);
}

}  // namespace install
