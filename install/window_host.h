// The setup core's host in the window: message boxes and the four dialogs in front of
// the setup window, the screen's facts, and the progress drawing of the Installing
// dialog.
#pragma once
#include <QElapsedTimer>
#include <QPointer>

#include "install/core/setup_host.h"

class QWidget;

namespace install {

class InstallingWindow;

class WindowHost : public SetupHost {
public:
    // window: the setup window, owner of everything shown while no dialog is in front.
    explicit WindowHost(QWidget* window) : window_(window) {}

    bool ShowMessage(const SetupMessage& message) override;
    void Notice(std::string_view text) override;
    DialogOutcome RunPathsDialog(PathsDialog& dialog) override;
    DialogOutcome RunOptionsDialog(const OptionsDialog& dialog, std::vector<uint8_t>& flags) override;
    std::optional<ScreenFacts> Screen() override;
    bool RunInstallingDialog(const std::string& caption, const std::function<void()>& startCopy) override;
    void ShowCopyPaths(std::string_view source, std::string_view destination) override;
    void ClearProgress() override;
    void DrawBar(const BarDrawing& drawing) override;
    bool PumpMessages() override;
    bool AskForDisk(const DiskRequest& request, std::string& sourceDir) override;

    // The window in front: the innermost dialog shown, or the setup window.
    QWidget* Front() const;

private:
    QWidget* window_;
    QPointer<InstallingWindow> installing_;
    QElapsedTimer sincePump_;  // since the copy last served the window's events
    bool fileDone_ = false;    // the per-file bar reached 100 % since
};

// A message box as the setup shows it, application-modal over owner (none: on its own).
bool ShowSetupMessage(QWidget* owner, const SetupMessage& message);

// The facts of the screen widget is on: its size in pixels, its colour depth, and
// whether a mouse or touchpad is among the input devices (not counting X's virtual core
// pointers).
ScreenFacts ScreenFactsOf(const QWidget* widget);

}  // namespace install
