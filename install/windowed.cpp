// The start-up of the setup in its window.
#include "desktop/display_check.h"
#include "desktop/startup_guard.h"
#include "install/windowed.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <iostream>

#include "install/core/launch.h"
#include "install/core/logo.h"
#include "install/core/paths.h"
#include "install/core/progman.h"
#include "install/core/script.h"
#include "install/core/setup.h"
#include "install/setup_icon.h"
#include "install/setup_window.h"
#include "install/window_host.h"

namespace install {
namespace {

// A start-up message: caption "Installer", no owner.
void StartupMessage(MessageId id, const std::string& text, MessageIcon icon) {
    ShowSetupMessage(nullptr, SetupMessage{id, "Installer", text, icon, false, true, MessageOwner::None});
}

// The hourglass while the script and the logo are read.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { Restore(); }
    void Restore() {
        // Qt stacks override cursors, so each set needs exactly one restore. The flag lets Restore
        // be called early and again by the destructor without popping a cursor set by someone
        // else.
        if (busy_) QApplication::restoreOverrideCursor();
        busy_ = false;
    }

private:
    bool busy_ = true;
};

}  // namespace

// Returns only when the whole setup sequence has ended; until then the window refuses to close.
void RunSetupInWindow(Setup& setup, SetupWindow& window) {
    window.SetClosable(false);
    window.ShowFullScreen();
    // Paints the backdrop at once, without waiting for the event loop, so that it is there before
    // the sequence starts.
    window.repaint();
    QEventLoop loop;
    // The zero timer fires only once the loop runs. Called directly, the sequence would finish
    // before exec, and its quit would have no effect on a loop not yet started.
    QTimer::singleShot(0, &window, [&] {
        SetupSequence(setup);
        loop.quit();
    });
    loop.exec();
    window.SetClosable(true);
}

int RunWindowed(int argc, char** argv, const Options& options) {
    // Asked before QApplication exists, because Qt ends the process itself when it finds no
    // display to open.
    if (!desktop::DisplayNamed()) {
        desktop::SayNoDisplay("install", "setup", "run it with --unattended");
        return kExitUsage;
    }
    desktop::PreferWaylandWithX11Fallback();
    desktop::StartupGuard guard("install", "; run it with --unattended", kExitUsage);
    QApplication app(argc, argv);
    guard.Release();
    if (!desktop::DisplayUsable("install", "setup window", "run it with --unattended")) return kExitUsage;
    QApplication::setApplicationName(QStringLiteral("install"));
    QApplication::setWindowIcon(SetupIcon());

    const std::string windowsDir =
        options.windowsDir ? AbsolutePath(*options.windowsDir) : DefaultWindowsDirectory();
    // Held until this function returns, so a second setup with the same Windows directory is
    // turned away for the whole run.
    InstanceLock lock;
    if (lock.Acquire(windowsDir) == InstanceLock::State::AlreadyRunning) {
        StartupMessage(MessageId::AlreadyRunning, "Installer already running", MessageIcon::Warning);
        return kExitOk;
    }

    BusyCursor busy;
    const std::string startDir = CurrentDirectory();
    InstallScript script;
    std::string failure;
    // The starting value serves the NotFound case, which sets only the text.
    MessageId failureId = MessageId::ScriptMissing;
    switch (LoadInstallScript(MatchCase(JoinPath(startDir, "", "install.ins")), windowsDir, script)) {
    case LoadResult::Loaded: break;
    case LoadResult::NotFound: failure = "Can't locate 'install.ins' - Aborting installation."; break;
    case LoadResult::TooManyFiles:
    case LoadResult::TooLarge:
        failureId = MessageId::ScriptTooLarge;
        failure = "Not enough memory to load installation";
        break;
    case LoadResult::WorkingCopyFailed:
        failureId = MessageId::WorkingCopyFailed;
        failure = "Can't write the working copy of 'install.ins' in \"" + windowsDir +
                  "\" - Aborting installation.";
        break;
    }
    // An empty text means the script was loaded.
    if (!failure.empty()) {
        busy.Restore();
        StartupMessage(failureId, failure, MessageIcon::None);
        return kExitOk;
    }
    std::optional<Logo> logo;
    if (!script.logoFile.empty()) logo = LoadLogo(MatchCase(JoinPath(startDir, "", script.logoFile)));

    // The window takes its texts, positions and colour from the script here, so it must be built
    // before the script is moved into the setup below.
    SetupWindow window(script, std::move(logo));
    WindowHost host(&window);
    FreedesktopMenu menu;
    Setup setup(std::move(script), host, windowsDir);
    setup.progman = &menu;
    setup.startDir = startDir;
    busy.Restore();
    RunSetupInWindow(setup, window);
    return kExitOk;
}

}  // namespace install
