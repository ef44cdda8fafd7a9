// install: the setup program. It covers the screen and asks in dialogs; with
// --unattended it runs the whole setup without a window, every question answered from
// the command line.
#include <filesystem>
#include <iostream>
#include <string>

#include "install/command_line.h"
#include "install/core/readable_text.h"
#include "install/unattended.h"
#ifdef INSTALL_WITH_WINDOW
#include "install/windowed.h"
#endif

int main(int argc, char** argv) {
    using namespace install;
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
    if (options.version) {
        // Called install on a disk set and pixloom-setup once installed: the name it was run by.
        const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "install";
        std::cout << name << " " << PIXLOOM_VERSION << "\n";
        return kExitOk;
    }
    if (options.unattended) return RunUnattended(std::move(options));
#ifdef INSTALL_WITH_WINDOW
    return RunWindowed(argc, argv, options);
#else
    std::cerr << "install: this build has no setup window; run it with --unattended.\n" << kUsage;
    return kExitUsage;
#endif
}
