// pixloom-batch: runs a script without a window, exactly as the desktop program would.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

#include "batch/batch_host.h"
#include "engine/generation.h"
#include "engine/program.h"
#include "generators/registry.h"
#include "sets/script.h"

namespace {

constexpr const char* kUsage = "usage: pixloom-batch [--format bmp|png] SCRIPT\n       pixloom-batch --help\n";

constexpr const char* kHelp =
    "usage: pixloom-batch [--format bmp|png] SCRIPT\n"
    "\n"
    "Runs a Pixloom script (.pxs) without any window, as the desktop program's\n"
    "\"Run Script...\" would: the same functions, parameters, parameter sets and\n"
    "pictures. \"!Generate\" makes the full image; \"!Save\", \"!AutoSave\" and the\n"
    "animation loops write BMP files (the file name, not its folders, in upper\n"
    "case, \".BMP\" added when missing: out/frame gives out/FRAME.BMP).\n"
    "\n"
    "--format png writes PNG pictures (palette PNGs with the same indices and\n"
    "colours, \".PNG\" added when missing) until the script says otherwise with\n"
    "\"!Format BMP\"; the default is BMP.\n"
    "\n"
    "Paths in the script are relative to the current directory. Settings and\n"
    "parameter sets are kept in $XDG_CONFIG_HOME/pixloom/pixloom.ini (by default\n"
    "~/.config/pixloom/pixloom.ini), shared with the desktop program.\n"
    "\n"
    "Messages are written to stderr as \"Caption: text\"; questions take their\n"
    "default answer. On a terminal, stderr also shows the frame of a loop and the\n"
    "rows of a long generation.\n"
    "\n"
    "Ctrl-C acts as Esc: the generation under way stops and the script ends after\n"
    "the line or loop frame in progress (that frame is still saved and listed).\n"
    "A second Ctrl-C ends the program at once.\n"
    "\n"
    "Exit status:\n"
    "  0    the script ran and no error message was shown\n"
    "  1    an error message was shown\n"
    "  2    the script cannot be opened, or the command line is wrong\n"
    "  130  stopped with Ctrl-C\n";

}  // namespace

int main(int argc, char** argv) {
    std::string script;
    std::string format = "bmp";
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (options && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (options && (std::strcmp(a, "--format") == 0 || std::strncmp(a, "--format=", 9) == 0)) {
            if (a[8] == '=') {
                format = a + 9;
            } else if (i + 1 < argc) {
                format = argv[++i];
            } else {
                std::fputs("pixloom-batch: --format needs bmp or png\n", stderr);
                std::fputs(kUsage, stderr);
                return 2;
            }
            pixloom::ImageFormat f;
            if (!pixloom::ParseImageFormat(format, f)) {
                std::fprintf(stderr, "pixloom-batch: unknown format \"%s\" (bmp or png)\n", format.c_str());
                std::fputs(kUsage, stderr);
                return 2;
            }
            continue;
        }
        if (options && std::strcmp(a, "--") == 0) {
            options = false;
            continue;
        }
        if ((options && a[0] == '-' && a[1] != '\0') || !script.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        script = a;
    }
    if (script.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    using namespace pixloom;
    BatchHost host(stderr, isatty(STDERR_FILENO) == 1);
    BatchHost::InstallInterruptHandler();
    Program p(host);
    p.script.observer = &host;
    InstallModules(p);
    StartUp(p, static_cast<uint16_t>(std::time(nullptr)));
    StartUpRequest(p);
    ParseImageFormat(format, p.imageFormat);
    const bool opened = RunScript(p, script);
    host.EndProgress();
    ShutDown(p);

    if (BatchHost::Interrupted()) return 130;
    if (!opened) return 2;
    return host.ErrorShown() ? 1 : 0;
}
