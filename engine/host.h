// The engine's only door to a screen. The desktop program, pixloom-batch and the
// tests each implement it; the engine calls it where a window would be needed.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixloom {

class Surface;

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Question, Warning, Stop };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Which of the three abort checks is running.
enum class AbortMode { Preview, Display, Cycling };

// One waiting input event, taken by the abort check.
struct InputEvent {
    enum class Kind { None, KeyDown, PointerMove };
    enum Key { Tab = 9, Escape = 27, Space = 32 };
    Kind kind = Kind::None;
    int key = 0;  // KeyDown: the key code (Tab, Escape, Space or any other)
    int x = 0;    // PointerMove: x over the main window's client area
};

struct FileQuestion {
    std::string title;                  // "Load Image", "Save Palette", ...
    std::vector<std::string> filters;   // display texts, e.g. "Palette Files"
    std::vector<std::string> patterns;  // matching patterns, e.g. "*.pal"
    std::string start;                  // start path (a remembered path)
};

class Host {
public:
    virtual ~Host() = default;

    // A message box; returns the button chosen.
    virtual MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons,
                                      MessageIcon icon) = 0;

    // Hourglass cursor: every Push is matched by a Pop, which restores the previous one.
    virtual void PushBusyCursor() {}
    virtual void PopBusyCursor() {}

    // Takes at most one waiting input event of the window the mode names.
    virtual InputEvent TakeInput(AbortMode mode) {
        (void)mode;
        return {};
    }
    // True when the user has asked to end the running script as a whole (Ctrl-C in a
    // terminal), whatever the generation under way does with its stop.
    virtual bool ScriptStopRequested() { return false; }

    // Notifications: the menu check marks, the palette shown, the list row, the
    // parameter panel (fields created, removed or their text changed) and the pictures.
    virtual void CheckMarksChanged() {}
    virtual void PaletteChanged() {}
    virtual void FunctionRowSelected(int row) { (void)row; }
    virtual void PanelChanged() {}
    virtual void PicturesChanged() {}  // redraw preview and, if open, the display

    // Surfaces of the two views. OpenDisplay opens the display window if needed (or
    // gives it the focus) and returns its surface; the preview's surface always exists.
    virtual Surface* OpenDisplay() = 0;
    virtual Surface* PreviewSurface() = 0;
    virtual void ShowPreview() {}  // draw the whole preview into the main window
    virtual void ShowDisplay() {}  // draw the whole image into the display window
    virtual void FocusMainWindow() {}

    // One frame of colour cycling is ready in the palette table.
    virtual void ShowCycleFrame() {}
    // A busy wait of the given number of delay units between cycling frames.
    virtual void CyclingWait(int units) { (void)units; }

    // Questions. Each returns nothing when the user cancels.
    virtual std::optional<std::string> AskOpenFile(const FileQuestion& q) = 0;
    virtual std::optional<std::string> AskSaveFile(const FileQuestion& q) = 0;
    // The set-name dialogs: names are those registered in the section.
    virtual std::optional<std::string> AskSetToSave(const std::vector<std::string>& names) = 0;
    virtual std::optional<std::string> AskSetToLoad(const std::vector<std::string>& names) = 0;
    // The Value Input dialog: a title, a prompt and the number shown at first.
    virtual std::optional<int> AskNumber(std::string_view title, std::string_view prompt, int value) = 0;
};

// Shows the hourglass for the life of the object and restores the previous cursor on
// every way out.
class BusyCursor {
public:
    explicit BusyCursor(Host& host) : host_(host) { host_.PushBusyCursor(); }
    ~BusyCursor() { host_.PopBusyCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Host& host_;
};

}  // namespace pixloom
