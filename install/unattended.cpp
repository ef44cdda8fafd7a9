// The setup without a window: every question answered from the command line, messages
// on stderr, the program group's commands on stdout. Needs no display.
#include "install/unattended.h"

#include <csignal>
#include <iostream>

#include "install/core/interrupt.h"
#include "install/core/launch.h"
#include "install/core/paths.h"
#include "install/core/progman.h"
#include "install/core/readable_text.h"
#include "install/core/script.h"
#include "install/core/setup.h"

namespace install {
namespace {

// Answers every question itself: messages go to stderr as "Caption: text", the program
// group's commands to stdout. Texts from the disk set may hold anything: control
// characters and bytes that are not UTF-8 are written escaped (TerminalText).
class TerminalHost : public SetupHost {
public:
    explicit TerminalHost(const Options& o) : options_(o) {}

    bool ShowMessage(const SetupMessage& m) override {
        std::cerr << TerminalText(m.caption, false) << ": " << TerminalText(m.text, true) << std::endl;
        switch (m.id) {
        case MessageId::OfferReadme: return false;  // nobody to read it
        default: return true;                       // install anyway; abort when interrupted
        }
    }
    void Notice(std::string_view text) override {
        std::cerr << "Notice: " << TerminalText(text, true) << std::endl;
    }

    DialogOutcome RunPathsDialog(PathsDialog& d) override {
        const std::string from = options_.from.value_or(d.from);
        const std::string to = options_.to.value_or(d.to);
        // A check that fails would keep a dialog open; here nobody can type again.
        return d.onContinue(from, to) ? DialogOutcome::Continue : DialogOutcome::Stop;
    }

    DialogOutcome RunOptionsDialog(const OptionsDialog&, std::vector<uint8_t>& flags) override {
        for (const auto& [index, on] : options_.optionStates)
            if (static_cast<size_t>(index) < flags.size()) flags[static_cast<size_t>(index)] = on ? 1 : 0;
        return DialogOutcome::Continue;
    }

    std::optional<ScreenFacts> Screen() override { return std::nullopt; }

    bool RunInstallingDialog(const std::string&, const std::function<void()>& startCopy) override {
        // Ctrl-C or SIGTERM during the copy is the dialog's Quit button.
        const InterruptAsQuit interrupt(false);
        startCopy();
        return true;
    }

    bool PumpMessages() override { return TakeInterrupt(); }

    bool AskForDisk(const DiskRequest& request, std::string&) override {
        Notice(request.caption + ": \"" + request.groupText + "\" cannot be asked for unattended");
        return false;
    }

    void ProgmanCommandSent(std::string_view command) override {
        std::cout << TerminalText(command, false) << std::endl;
    }

private:
    const Options& options_;
};

void StartupMessage(const std::string& text) {
    std::cerr << "Installer: " << TerminalText(text, true) << std::endl;
}

}  // namespace

int RunUnattended(Options options) {
    // Directories on the command line mean what they mean to the shell that gave them,
    // even after the setup has changed into the source directory.
    if (options.from) options.from = AbsolutePath(*options.from);
    if (options.to) options.to = AbsolutePath(*options.to);
    const std::string windowsDir =
        options.windowsDir ? AbsolutePath(*options.windowsDir) : DefaultWindowsDirectory();

    InstanceLock lock;
    if (lock.Acquire(windowsDir) == InstanceLock::State::AlreadyRunning) {
        StartupMessage("Installer already running");
        return kExitFailed;
    }

    // The script lies on the first disk, where the setup starts from.
    const std::string startDir = options.from.value_or(CurrentDirectory());
    InstallScript script;
    switch (LoadInstallScript(MatchCase(JoinPath(startDir, "", "install.ins")), windowsDir, script)) {
    case LoadResult::Loaded: break;
    case LoadResult::NotFound:
        StartupMessage("Can't locate 'install.ins' - Aborting installation.");
        return kExitFailed;
    case LoadResult::TooManyFiles:
    case LoadResult::TooLarge: StartupMessage("Not enough memory to load installation"); return kExitFailed;
    case LoadResult::WorkingCopyFailed:
        StartupMessage("Can't write the working copy of 'install.ins' in \"" + windowsDir +
                       "\" - Aborting installation.");
        return kExitFailed;
    }
    for (const auto& entry : options.optionStates) {
        if (static_cast<size_t>(entry.first) >= script.optionFlags.size()) {
            std::cerr << "install: --option " << entry.first << ": the script has "
                      << script.optionFlags.size() << " option(s), counted from 0\n";
            return kExitUsage;
        }
    }

    TerminalHost host(options);
    FreedesktopMenu menu;
    Setup setup(std::move(script), host, windowsDir);
    setup.progman = &menu;
    SetupSequence(setup);

    std::cerr << "SetupResult " << setup.setupResult << std::endl;
    // A render farm or a service manager that stopped the setup sees that it did.
    if (InterruptSignal() == SIGTERM) return 128 + SIGTERM;
    return setup.setupResult == result::kOk ? kExitOk : kExitFailed;
}

}  // namespace install
