// Static texts, buttons and black frames for the dialogs.
#include "install/controls.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

namespace install {

// The dialog is the label's Qt parent and deletes it. Left and Right wrap at the given width;
// NoWrap stays left-aligned.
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

namespace {

// Brings a minimised dialog back, and with it every window it stands in front of.
class KeepInSight : public QObject {
public:
    using QObject::QObject;

protected:
    // The restore waits for the event loop, after the state change has been handled. With dialog
    // as the timer's context, the call is dropped if the dialog is destroyed first. Returning
    // false lets the event reach the dialog as usual.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* dialog = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::WindowStateChange && dialog && dialog->isMinimized())
            QTimer::singleShot(0, dialog, [dialog] {
                // Climbs from the dialog to each owner's top-level window until there is no
                // parent. Only the minimised bit is cleared, so a maximised or full-screen owner
                // keeps that state.
                for (QWidget* w = dialog; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
                    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                dialog->raise();
                dialog->activateWindow();
            });
        return false;
    }
};

}  // namespace

void GiveDialogFrame(QDialog* dialog) {
    // CustomizeWindowHint switches off the default title bar hints, leaving just those listed.
    // Setting flags hides a visible widget, so call this before showing the dialog.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    // The filter is a child of the dialog and dies with it.
    dialog->installEventFilter(new KeepInSight(dialog));
}

QWidget* AddBlackFrame(QWidget* dialog, const DialogUnits& u, int x, int y, int width, int height, int id) {
    auto* frame = new QFrame(dialog);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette palette = frame->palette();
    // A Plain frame is drawn in the WindowText colour, so this makes the line black whatever the
    // theme.
    palette.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(palette);
    // Clicks pass through to whatever lies beneath the frame.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return Place(frame, u, x, y, width, height, id);
}

}  // namespace install
