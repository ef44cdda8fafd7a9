// Reading install's command line.
#include "install/command_line.h"

#include <string>

namespace install {

const char kUsage[] =
    "usage: install [--windows-dir DIR]\n"
    "       install --help | --version\n"
    "       install --unattended [--from DIR] [--to DIR] [--option N=on|off]...\n"
    "                            [--windows-dir DIR]\n"
    "  Without --unattended the setup covers the screen and asks its questions in\n"
    "  dialogs; the disks start from the current directory.\n"
    "  --from DIR         the first disk: install.ins and the source files (default: the\n"
    "                     current directory)\n"
    "  --to DIR           the destination directory (default: the script's DIR00)\n"
    "  --option N=on|off  switches option N (from 0) on or off; others keep the script's state\n"
    "  --windows-dir DIR  the Windows directory (default: $XDG_DATA_HOME/install/windows)\n";

// Walks the arguments once, left to right, filling out as it goes, so after a false return out may
// hold the options read before the bad one. A repeated option overwrites its earlier value. help
// is set but never cleared here; the caller must start it at false.
bool ParseCommandLine(int argc, char** argv, Options& out, std::string& error, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only: "--option=3=on" becomes "--option" with the value "3=on".
        // Short forms such as -h are not split.
        if (arg.rfind("--", 0) == 0) {
            if (const size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        // Takes the inline value when there is one, even an empty one; otherwise uses the next
        // argument and moves i past it, so the loop does not read it again as an option.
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
        } else if ((arg == "--version" && !inlineValue) || arg == "-V") {
            // With an inline value, as in "--version=1", the test fails and the argument ends up
            // as unknown.
            out.version = true;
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
            // At most two digits, so std::stoi below can neither throw nor overflow. "07=on" and
            // "7=on" both set option 7; a bare "7" leaves state empty and is refused.
            const bool digits = !number.empty() && number.size() <= 2 &&
                                number.find_first_not_of("0123456789") == std::string::npos;
            if (!digits || (state != "on" && state != "off")) {
                error = "--option takes N=on or N=off, not \"" + v + "\"";
                return false;
            }
            out.optionStates[std::stoi(number)] = state == "on";
        } else {
            // Quotes argv[i] because arg has already lost its "=value" part.
            error = "unknown argument \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    // In the window these are asked for in the dialogs.
    if (!help && !out.unattended && (out.from || out.to || !out.optionStates.empty())) {
        // Tested after the loop so that --unattended may follow the options that need it.
        error = "--from, --to and --option go with --unattended";
        return false;
    }
    return true;
}

}  // namespace install
