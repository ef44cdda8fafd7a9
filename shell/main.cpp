// pixloom [SCRIPT]: the desktop program.
#include <QApplication>
#include <QFile>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>

#include "desktop/display_check.h"
#include "desktop/startup_guard.h"
#include "program/program.h"
#include "generators/registry.h"
#include "shell/layout_units.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"
#include "shell/script_folder.h"

namespace {

// Both statuses are 2, so the exit status alone does not tell a missing display from a wrong
// command line.
constexpr int kExitNoDisplay = 2;
constexpr int kExitUsage = 2;

constexpr const char* kUsage = "usage: pixloom [SCRIPT]\n       pixloom --help | --version\n";

constexpr const char* kHelp =
    "usage: pixloom [SCRIPT]\n"
    "       pixloom --help | --version\n"
    "\n"
    "The desktop program of Pixloom: procedural pictures in 8-bit palettes.\n"
    "With SCRIPT (a .pxs file) the script runs in the window once it has started;\n"
    "file names in it are taken from the script's own folder. To run a script\n"
    "without a window, use pixloom-batch.\n";

// The options answered in the terminal, before any window: 0 to go on, or the exit
// status.
int TerminalOptions(int argc, char** argv, bool& answered) {
    // The return value is 0 both when an option was answered and when there was none, so the
    // caller has to test this flag and not the status.
    answered = false;
    // The first match wins wherever it stands, so "pixloom a.pxs --help" prints the help and runs
    // nothing. Unknown options are passed over here, since some of them may be Qt's;
    // ScriptArgument rejects what Qt leaves.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // After "--" everything is a file name: "pixloom -- --help" goes on to a script called
        // "--help".
        if (a == "--") break;
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            answered = true;
            return 0;
        }
        if (a == "--version" || a == "-V") {
            std::cout << "pixloom " << PIXLOOM_VERSION << "\n";
            answered = true;
            return 0;
        }
    }
    return 0;
}

// The script named after Qt has taken its own options, or "" for none; false for a
// command line that is wrong (told on stderr).
bool ScriptArgument(const QStringList& args, std::string& script) {
    bool options = true;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // Gives the name back as bytes in the encoding used for file names, the form in which
        // script is handed on.
        const std::string a = QFile::encodeName(args.at(i)).toStdString();
        if (options && a == "--") {
            options = false;
            continue;
        }
        // A lone "-" is no option, by the size test, and is taken as a script name.
        if (options && a.size() > 1 && a[0] == '-') {
            std::cerr << "pixloom: unknown option '" << a << "'\n" << kUsage;
            return false;
        }
        // Relies on script being empty on entry. An empty argument leaves it empty, so a name
        // after it is still accepted as the first.
        if (!script.empty()) {
            std::cerr << "pixloom: a second script '" << a << "' (one script at a time)\n" << kUsage;
            return false;
        }
        script = a;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool answered = false;
    if (const int status = TerminalOptions(argc, argv, answered); answered) return status;
    if (!desktop::DisplayNamed()) {
        desktop::SayNoDisplay("pixloom", "window", "to run a script without one, use pixloom-batch SCRIPT");
        return kExitNoDisplay;
    }
    // Has to come before the QApplication, whose constructor chooses and starts the platform
    // plugin.
    desktop::PreferWaylandWithX11Fallback();
    // Covers just the constructor below: when no platform plugin can start, Qt ends the process
    // from inside it instead of returning an error.
    desktop::StartupGuard guard("pixloom", "; to run a script without a window, use pixloom-batch",
                                kExitNoDisplay);
    QApplication app(argc, argv);
    guard.Release();
    if (!desktop::DisplayUsable("pixloom", "window", "to run a script without one, use pixloom-batch SCRIPT"))
        return kExitNoDisplay;
    std::string script;
    // Reads Qt's list and not argv, because the constructor has removed Qt's own options, such as
    // "-style fusion", which would otherwise be reported as unknown.
    if (!ScriptArgument(QApplication::arguments(), script)) return kExitUsage;
    QApplication::setApplicationName(QStringLiteral("pixloom"));
    QApplication::setApplicationVersion(QStringLiteral(PIXLOOM_VERSION));
    using namespace pixloom;
    // Must precede the first call of Units(), which measures the application font once and keeps
    // the result; a font set later would not change the layout.
    shell::UseLayoutFont();
    // host, p and window are destroyed in reverse order, so the window goes before the program and
    // the host it was given.
    shell::QtHost host;
    Program p(host);
    InstallModules(p);
    shell::MainWindow window(p, host, shell::Units(), static_cast<unsigned>(std::time(nullptr)));
    window.show();
    // A script named on the command line (the desktop's "open with") runs after start-up.
    window.PostStartUp(shell::EnterScriptFolder(script));
    return QApplication::exec();
}
