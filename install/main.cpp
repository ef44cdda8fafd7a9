// install: the setup program. With --unattended it runs the whole setup without a
// window, every question answered from the command line.
#include <atomic>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "install/core/launch.h"
#include "install/core/paths.h"
#include "install/core/progman.h"
#include "install/core/readable_text.h"
#include "install/core/script.h"
#include "install/core/setup.h"

namespace {

using namespace install;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: install --unattended [--from DIR] [--to DIR] [--option N=on|off]...\n"
    "                            [--windows-dir DIR]\n"
    "  --from DIR         the first disk: install.ins and the source files (default: the\n"
    "                     current directory)\n"
    "  --to DIR           the destination directory (default: the script's DIR00)\n"
    "  --option N=on|off  switches option N (from 0) on or off; others keep the script's state\n"
    "  --windows-dir DIR  the Windows directory (default: $XDG_DATA_HOME/install/windows)\n";

struct Options {
    bool unattended = false;
    std::optional<std::string> from, to, windowsDir;
    std::map<int, bool> optionStates;
};

// Returns false for a wrong command line, with the reason in error.
bool ParseCommandLine(int argc, char** argv, Options& out, std::string& error, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            if (const size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        auto value = [&](std::string& into) {
            if (inlineValue) {
                into = *inlineValue;
                return true;
            }
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--unattended" && !inlineValue) {
            out.unattended = true;
        } else if (arg == "--from") {
            if (!value(v)) return false;
            out.from = v;
        } else if (arg == "--to") {
            if (!value(v)) return false;
            out.to = v;
        } else if (arg == "--windows-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--windows-dir needs a directory";
                return false;
            }
            out.windowsDir = v;
        } else if (arg == "--option") {
            if (!value(v)) return false;
            const size_t eq = v.find('=');
            const std::string number = v.substr(0, eq);
            const std::string state = eq == std::string::npos ? "" : v.substr(eq + 1);
            const bool digits = !number.empty() && number.size() <= 2 &&
                                number.find_first_not_of("0123456789") == std::string::npos;
            if (!digits || (state != "on" && state != "off")) {
                error = "--option takes N=on or N=off, not \"" + v + "\"";
                return false;
            }
            out.optionStates[std::stoi(number)] = state == "on";
        } else {
            error = "unknown argument \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    return true;
}

std::atomic<bool> g_interrupted{false};
extern "C" void OnInterrupt(int) { g_interrupted = true; }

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
        // Ctrl-C during the copy is the dialog's Quit button.
        struct sigaction action {
        }, previous{};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &previous);
        startCopy();
        sigaction(SIGINT, &previous, nullptr);
        return true;
    }

    bool PumpMessages() override { return g_interrupted.exchange(false); }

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

int main(int argc, char** argv) {
    Options options;
    std::string error;
    bool help = false;
    if (!ParseCommandLine(argc, argv, options, error, help)) {
        std::cerr << "install: " << TerminalText(error, true) << "\n" << kUsage;
        return kExitUsage;
    }
    if (help) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (!options.unattended) {
        std::cerr << "install: the setup window is not built yet; run it with --unattended.\n" << kUsage;
        return kExitUsage;
    }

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
    return setup.setupResult == result::kOk ? kExitOk : kExitFailed;
}
