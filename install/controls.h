// The few kinds of control the setup's dialogs are made of, each placed in dialog units.
#pragma once
#include <QString>

#include "install/dialog_units.h"

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace install {

enum class TextStyle { Left, Right, NoWrap };
// A static text, always plain (a path never turns into markup).
QLabel* AddText(QWidget* dialog, const DialogUnits& u, const QString& text, TextStyle style, int x, int y,
                int width, int height, int id = 0);
// A push button. Enter presses the focused button, or the default one when the focus is
// on a control that is not a button.
QPushButton* AddButton(QWidget* dialog, const DialogUnits& u, const QString& text, bool isDefault, int x,
                       int y, int width, int height, int id);
// A dialog's frame: a caption with a close box, no minimise or maximise button. Where
// the window manager minimises it all the same (some keep the button whatever a window
// asks for, and take the owner along), it comes back at once with the windows it stands
// in front of: a setup whose dialog is out of sight cannot go on.
void GiveDialogFrame(QDialog* dialog);

// A one-pixel black frame.
QWidget* AddBlackFrame(QWidget* dialog, const DialogUnits& u, int x, int y, int width, int height,
                       int id = 0);

}  // namespace install
