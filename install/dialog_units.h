// Dialog units: every dialog of the setup is laid out in units of its font, a quarter of
// the average character width across and an eighth of the character height down.
#pragma once
#include <QRect>

#include "desktop/dialog_units.h"

class QFont;
class QWidget;

namespace install {

// The ids the dialogs share: the default button, and the button that Esc and the close
// box stand for.
constexpr int kIdOkay = 1;
constexpr int kIdCancel = 2;

using desktop::DialogUnits;

// A sans-serif drawn to the widths of the face the setup's scripts and templates were
// measured with (Debian's fonts-liberation2).
inline constexpr char kMetricSansFamily[] = "Liberation Sans";

// The dialogs' font: the metric stand-in for the face the templates were measured with
// (their texts fit their boxes in it), at the size of the application's font.
QFont DialogFont();

// The base units of font: the average width of the 52 letters (rounded) and the height.
using desktop::DialogUnitsOf;

// Gives control its place in units and its id (the property "controlId" and the object
// name "id<n>", so tests and event handlers find it), and returns it.
template <class Control>
Control* Place(Control* control, const DialogUnits& u, int x, int y, int width, int height, int id = 0);
void PlaceWidget(QWidget* control, const DialogUnits& u, int x, int y, int width, int height, int id);

template <class Control>
Control* Place(Control* control, const DialogUnits& u, int x, int y, int width, int height, int id) {
    PlaceWidget(control, u, x, y, width, height, id);
    return control;
}

// The control of dialog with id, or null.
QWidget* ControlById(QWidget* dialog, int id);

// Sizes dialog's inside to width x height units and moves it to the middle of the screen
// it is on (or the primary screen).
void SizeAndCentre(QWidget* dialog, const DialogUnits& u, int width, int height);

}  // namespace install
