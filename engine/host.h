// The engine's only door to a screen. The desktop program, pixloom-batch and the
// tests each implement it; the engine calls it where a window would be needed.
//
// For a window implementing it: the questions (Ask...) and OpenDisplay/PreviewSurface
// must be answered; every other call has a default that does nothing. The engine calls
// all of them on the thread that owns the Program, never from a worker. The commands
// of engine/commands.h end in these calls where only a window can act: CloseDisplay,
// OpenPaletteEditor, ShowHelp, ShowAbout (also from StartUpRequest), RequestClose,
// EditScript, and OpenDisplay + ShowDisplay + FocusMainWindow for View. After
// CheckMarksChanged the window reads the marks with CommandChecked.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/buffers.h"

namespace pixloom {

class Surface;

// YesNoDefaultNo: a question whose safe answer, and default, is No.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
enum class MessageIcon { None, Information, Question, Warning, Stop };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Which of the three abort checks is running.
enum class AbortMode { Preview, Display, Cycling };

// One waiting input event, taken by the abort check.
struct InputEvent {
    enum class Kind { None, KeyDown, PointerMove };
    // Key codes; letters are their upper-case ASCII codes ('U').
    enum Key { Tab = 9, Shift = 16, Escape = 27, Space = 32, F1 = 112 };
    Kind kind = Kind::None;
    int key = 0;  // KeyDown: the key code (Tab, Escape, Space or any other)
    int x = 0;    // PointerMove: x over the main window's client area
};

// The two texts of the Image Attributes dialog, as typed.
struct SizeTexts {
    std::string width, height;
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

    // A message about a file that could not be opened, read or written: the text as a
    // window shows it, and the system's reason (an errno value, 0 when none) that a
    // terminal adds after it. The default shows the text alone.
    virtual MessageAnswer ShowFileError(std::string_view text, std::string_view caption, MessageIcon icon,
                                        int reason) {
        (void)reason;
        return ShowMessage(text, caption, MessageButtons::Ok, icon);
    }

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
    // Asked now and then while one stretch of work between two abort checks takes long
    // (a very wide row): true when a stop is waiting that the next TakeInput would
    // give, without taking it. Then the stop takes effect within that stretch.
    virtual bool StopPending() { return false; }
    // False where nobody can undo a generation (scripts in a terminal have no undo):
    // the driver then takes no undo copy.
    virtual bool KeepsUndo() const { return true; }

    // Notifications: the menu check marks, the palette shown, the list row and the
    // pictures. The parameter panel tells its view itself (PanelObserver, engine/panel.h).
    virtual void CheckMarksChanged() {}
    virtual void PaletteChanged() {}
    virtual void FunctionRowSelected(int row) { (void)row; }
    virtual void PicturesChanged() {}  // redraw preview and, if open, the display

    // Generation events, in this order on every way out: started (Generating is on),
    // rows plotted after each row or batch (rows first..last of the buffer, row 0 at
    // the bottom, have new pixels; done rows' worth of the height are finished), ended
    // (Generating is off; stopped when the abort check ended it early). While a
    // generation runs nothing reachable from the event pump may start another one or
    // change the buffers: the commands refuse, and so do the functions beneath them.
    virtual void GenerationStarted(BufferId buffer, int width, int height) {
        (void)buffer;
        (void)width;
        (void)height;
    }
    virtual void RowsPlotted(int first, int last, int done) {
        (void)first;
        (void)last;
        (void)done;
    }
    virtual void GenerationEnded(bool stopped) { (void)stopped; }

    // Surfaces of the two views. OpenDisplay opens the display window if needed (or
    // gives it the focus) and returns its surface; the preview's surface always exists.
    // A surface handed out stays valid until GenerationEnded of the generation that
    // draws on it; one that must go sooner is first given to SurfaceLost
    // (engine/generation.h), after which the engine no longer touches it.
    virtual Surface* OpenDisplay() = 0;
    virtual Surface* PreviewSurface() = 0;
    virtual void ShowPreview() {}  // draw the whole preview into the main window
    virtual void ShowDisplay() {}  // draw the whole image into the display window
    virtual void FocusMainWindow() {}

    // The window's side of commands the engine cannot carry out itself (see
    // engine/commands.h). The defaults do nothing, which is right without a window.
    virtual void CloseDisplay() {}       // Esc in the main window: close the display window if open
    virtual void OpenPaletteEditor() {}  // 899, Alt+P, 1053: open the editor; nothing when open
    virtual void ShowHelp() {}           // 901, F1: the help viewer at its index
    virtual void ShowAbout() {}          // 999, and the start-up request
    virtual void RequestClose() {}       // 199: ask the main window to close
    // 667: ask for the script's name (updating scriptPath) and start the text editor.
    virtual void EditScript(std::string& scriptPath) { (void)scriptPath; }

    // A colour-cycling run has begun (palette/cycling.h). A window that drives the
    // frames from a timer starts it here and returns true: it then calls CycleStep once
    // per tick, waiting CyclingDelay units between ticks, until CycleStep returns false.
    // The default false has the engine run the frames itself before the Tab key returns.
    virtual bool StartCycleTimer() { return false; }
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
    // The Image Attributes dialog, showing width and height: the two texts on Okay.
    virtual std::optional<SizeTexts> AskImageSize(int width, int height) {
        (void)width;
        (void)height;
        return std::nullopt;
    }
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
