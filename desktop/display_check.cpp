// A trial paint on the display.
#include "desktop/display_check.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QScreen>
#include <QWindow>

#include <iostream>

namespace desktop {
namespace {

// Qt's complaints about the trial paint are the point of it: kept quiet.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

DisplayCheck CheckDisplay() {
    DisplayCheck check;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return check;
    check.depth = screen->depth();
    // Only X offers displays of 256 colours; elsewhere (Wayland, offscreen) every window
    // is drawn in true colour, and a window that is never shown is better not made.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return check;
    const QtMessageHandler previous = qInstallMessageHandler(Quiet);
    {
        QWindow window(screen);
        window.resize(4, 4);
        window.create();
        QBackingStore store(&window);
        store.resize(QSize(4, 4));
        store.beginPaint(QRegion(0, 0, 4, 4));
        QPaintDevice* device = store.paintDevice();
        check.drawable = device && device->paintEngine();
        store.endPaint();
    }
    qInstallMessageHandler(previous);
    return check;
}

bool DisplayUsable(const char* program, const char* window, const char* instead) {
    const DisplayCheck check = CheckDisplay();
    if (check.drawable) return true;
    std::cerr << program << ": this display has " << check.depth << " bits per pixel, and the " << window
              << " cannot be drawn on it (a display of 15 bits per pixel or more can show it); " << instead
              << ".\n";
    return false;
}

}  // namespace desktop
