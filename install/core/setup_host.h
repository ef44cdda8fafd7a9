// SetupHost: the setup core's only door to a screen and a user. The window front end
// implements it with its dialogs; the unattended front end answers every question itself;
// tests record what was asked.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install {

// Every message box the setup can show, so a front end can tell them apart without
// reading their texts.
enum class MessageId {
    // Start-up (caption "Installer").
    AlreadyRunning,
    ScriptMissing,
    ScriptTooLarge,
    WorkingCopyFailed,
    // The setup sequence.
    StartText,
    EndText,
    Installed,
    OfferReadme,
    NotInstalled,
    CannotConnect,
    CommandTooLong,
    ItemWithoutCommand,
    CannotCreateDialog,
    ValueTooLong,
    // The Paths dialog.
    InvalidLength,
    InvalidSource,
    DestinationExists,
    InvalidDestination,
    // Requirements.
    RequiredFileMissing,
    HardwareFailure,
    // The copy.
    CannotOpenInput,
    CannotOpenOutput,
    WriteError,
    CannotLocate,
    ConfirmAbort,
};

enum class MessageIcon { None, Warning, Information, Question };
enum class MessageOwner { None, SetupWindow, PathsDialog, InstallingDialog };

struct SetupMessage {
    MessageId id;
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    bool okayCancel = false;  // else a single Okay button
    bool systemModal = false;
    MessageOwner owner = MessageOwner::SetupWindow;
};

enum class DialogOutcome { Continue, Stop, Failed };

// The Paths dialog. The host shows from and to in the two fields; each "Continue" hands
// the typed texts to onContinue, which checks them (showing its messages through the
// host) and returns true when the dialog is to close.
struct PathsDialog {
    std::string caption;
    std::string from;
    std::string to;
    std::function<bool(const std::string& from, const std::string& to)> onContinue;
};

// Positions of the Options dialog in dialog units, for n options.
struct OptionsLayout {
    int groupBoxHeight;  // the group box at (8, 6), 166 wide
    int buttonsY;        // "Continue" at x 8, "Abort" at x 126, both 48 x 14
    int dialogHeight;    // the dialog 187 wide
};
OptionsLayout OptionsLayoutFor(int optionCount);

struct OptionsDialog {
    std::string caption;
    std::vector<std::string> texts;  // one check box each
    OptionsLayout layout;
};

// The Disk Request dialog: the group box text and the path field, which the host edits.
struct DiskRequest {
    std::string caption;
    std::string groupText;  // "Enter Disk #n (label)"
};

enum class ProgressBar { PerFile, Overall };

// One redraw of a progress bar, figured by the core: the old text is drawn again in
// white to erase it, the bar is filled to percent of its width in blue with a black
// outline when that is more than one pixel (FilledWidth), the new text is drawn in red.
struct BarDrawing {
    ProgressBar bar;
    int percent;
    std::string oldText;
    std::string newText;
};
// Width in pixels of the filled part of a bar rectWidth pixels wide; 0 when nothing is
// to be filled.
int FilledWidth(int rectWidth, int percent);

// The four frames of the Installing dialog in pixels, for the dialog base units bx, by.
enum class ProgressFrame { Source, Destination, PerFile, Overall };
struct PixelRect {
    int left, top, right, bottom;
};
PixelRect ProgressFrameRect(ProgressFrame frame, int bx, int by);

struct ScreenFacts {
    int width = 0;
    int height = 0;
    int colorBits = 0;  // planes x bits per pixel
    bool mouse = false;
};

class SetupHost {
public:
    virtual ~SetupHost() = default;

    // Returns true for Okay, false for Cancel.
    virtual bool ShowMessage(const SetupMessage& message) = 0;
    // Something the user should know that the setup has no message box for (a skipped
    // test, say). Not a question.
    virtual void Notice(std::string_view text) { (void)text; }

    virtual DialogOutcome RunPathsDialog(PathsDialog& dialog) = 0;
    // Check box i toggles flags[i] between 0 and 1.
    virtual DialogOutcome RunOptionsDialog(const OptionsDialog& dialog, std::vector<uint8_t>& flags) = 0;

    // The display, or nothing when there is no screen to measure.
    virtual std::optional<ScreenFacts> Screen() = 0;

    // Shows the Installing dialog with caption, calls startCopy once it is up and closes
    // it when startCopy returns. False when the dialog could not be shown.
    virtual bool RunInstallingDialog(const std::string& caption, const std::function<void()>& startCopy) = 0;
    // The "Copying:" and "To:" texts of the Installing dialog.
    virtual void ShowCopyPaths(std::string_view source, std::string_view destination) {
        (void)source, (void)destination;
    }
    // Clears the per-file bar and the two path frames.
    virtual void ClearProgress() {}
    virtual void DrawBar(const BarDrawing& drawing) { (void)drawing; }
    // Called after every block copied: serve pending events. Returns true when the user
    // asked to quit (the core then asks whether to abort).
    virtual bool PumpMessages() { return false; }

    // Shows the Disk Request dialog with sourceDir in its path field; "Okay" leaves the
    // edited text in sourceDir. False when the host cannot ask anybody.
    virtual bool AskForDisk(const DiskRequest& request, std::string& sourceDir) = 0;

    // A command of the program group, as it is carried out.
    virtual void ProgmanCommandSent(std::string_view command) { (void)command; }
};

}  // namespace install
