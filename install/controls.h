// The few kinds of control the setup's dialogs are made of, each placed in dialog units.
#pragma once
#include <QString>

#include "install/dialog_units.h"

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
// A one-pixel black frame.
QWidget* AddBlackFrame(QWidget* dialog, const DialogUnits& u, int x, int y, int width, int height,
                       int id = 0);

}  // namespace install
