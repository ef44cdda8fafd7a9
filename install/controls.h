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
// A push button; the default one is pressed by Enter, the others only when clicked.
QPushButton* AddButton(QWidget* dialog, const DialogUnits& u, const QString& text, bool isDefault, int x,
                       int y, int width, int height, int id);
// A one-pixel black frame.
QWidget* AddBlackFrame(QWidget* dialog, const DialogUnits& u, int x, int y, int width, int height,
                       int id = 0);

}  // namespace install
