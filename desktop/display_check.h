// Whether the window system can draw the programs' windows at all. On a display of 256
// colours (8 bits per pixel, a palette of its own) Qt has no image format to paint into:
// every paint fails, and a line edit's paint then crashes. Each Qt program asks first.
#pragma once

namespace desktop {

struct DisplayCheck {
    bool drawable = true;
    int depth = 0;  // bits per pixel of the primary screen
};

// On X, tries one paint on the primary screen (into a window never shown); other
// platforms are taken as drawable. Needs the QGuiApplication.
DisplayCheck CheckDisplay();

// The check, and when the display cannot be drawn on, the words for it on stderr, in
// the manner of SayNoDisplay: "install: this display has 8 bits per pixel, and the setup
// window cannot be drawn on it (a display of 15 bits per pixel or more can show it); run
// it with --unattended." True when the display can be used.
bool DisplayUsable(const char* program, const char* window, const char* instead);

}  // namespace desktop
