// Whether the window system can draw the setup's windows at all. On a display of 256
// colours (8 bits per pixel, a palette of its own) Qt has no image format to paint into:
// every paint fails, and a line edit's paint then crashes. The setup asks first.
#pragma once

namespace install {

struct DisplayCheck {
    bool drawable = true;
    int depth = 0;  // bits per pixel of the primary screen
};

// On X, tries one paint on the primary screen (into a window never shown); other
// platforms are taken as drawable. Needs the QGuiApplication.
DisplayCheck CheckDisplay();

}  // namespace install
