// pixloom-batch: runs a script without a window, exactly as the desktop program would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <unistd.h>

#include "base/readable_text.h"
#include "base/stop_signals.h"
#include "batch/batch_host.h"
#include "program/generation.h"
#include "program/program.h"
#include "generators/registry.h"
#include "imagefile/scaled_rows.h"
#include "program/frame_slice.h"
#include "program/script.h"
#include "program/script_file.h"

namespace {

constexpr const char* kUsage =
    "usage: pixloom-batch [--format bmp|png] [--scale N] [--frames FIRST-LAST] [--dry-run] [--confine] "
    "SCRIPT\n"
    "       pixloom-batch --help\n";

constexpr const char* kHelp =
    "usage: pixloom-batch [--format bmp|png] [--scale N] [--frames FIRST-LAST] [--dry-run] [--confine] "
    "SCRIPT\n"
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
    "--scale N (1 to 16) writes every picture, frame and colour-cycling GIF N\n"
    "times larger in each direction, each pixel repeated, until the script says\n"
    "otherwise with \"!Scale\"; the image itself and the frame numbers stay as\n"
    "they are.\n"
    "\n"
    "--frames FIRST-LAST renders a slice of the animation, for render farms:\n"
    "!AnimLoop and !MultiAnimLoop write only the frames FIRST to LAST (numbered\n"
    "as in the file names, from 1; --frames N is one frame, --frames FIRST- the\n"
    "rest). With several loops in the script the range counts the frames of each\n"
    "loop separately. Everything else runs as usual, and every file a slice writes\n"
    "is byte for byte what one full run writes: the frames before the slice are\n"
    "replayed, so that random numbers, stepped parameters and the picture carry on\n"
    "exactly. A frame whose picture cannot depend on the one before it (a function\n"
    "that paints every pixel, in Normal plot mode) is replayed without computing\n"
    "pixels; any other is replayed in full, which is said once on stderr. Each\n"
    "slice writes the loop's whole frame list (the same bytes, replaced at once),\n"
    "so slices may run in any order on a shared folder. A slice stopped with\n"
    "Ctrl-C leaves the list a full run stopped at that frame leaves (the frames up\n"
    "to it): run that slice again. A range beyond every loop is refused before\n"
    "anything is written, and so is a slice of a script that !Loads a frame of a\n"
    "loop after the loop when the slice does not write that frame (the picture\n"
    "loaded would be another run's).\n"
    "\n"
    "--confine keeps the files the script writes in the script's folder (after\n"
    "resolving \"..\" and links): a file anywhere else is refused with a message\n"
    "and the script stops there (exit status 1). For scripts one did not write.\n"
    "\n"
    "--dry-run generates nothing and writes nothing: it prints the files the run\n"
    "would write, one per line, and for each loop a line starting with \"#\" that\n"
    "says which frames it writes and whether the frames before them replay fast\n"
    "or in full.\n"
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
    "A second Ctrl-C ends the program at once. SIGTERM is taken as Ctrl-C is.\n"
    "\n"
    "Exit status:\n"
    "  0    the script ran and no error message was shown\n"
    "  1    an error message was shown\n"
    "  2    the script cannot be opened (or is no plain file), the command line\n"
    "       is wrong, or the --frames slice cannot be rendered (nothing written)\n"
    "  130  stopped with Ctrl-C\n"
    "  143  stopped with SIGTERM\n";

// Whether argv[i] is the option `name`, as "NAME VALUE" or "NAME=VALUE": value takes the
// value (i steps over it), and missing tells that none followed.
bool ValueOption(std::string_view name, int argc, char** argv, int& i, std::string& value, bool& missing) {
    const std::string_view a = argv[i];
    if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=') {
        value = std::string(a.substr(name.size() + 1));
        missing = false;
        return true;
    }
    if (a != name) return false;
    missing = i + 1 >= argc;
    value = missing ? std::string() : std::string(argv[++i]);
    return true;
}

}  // namespace

// A failure to allocate that no reader or writer took ends the run with a message,
// never with an abort.
int main(int argc, char** argv) try {
    std::string script;
    std::string format = "bmp";
    std::string frames;  // the --frames text, when given
    std::string scaleText;
    int scale = 1;
    bool framesGiven = false, dryRun = false, confine = false;
    int first = 1, last = 0;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (options && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        bool missing = false;
        if (options && ValueOption("--format", argc, argv, i, format, missing)) {
            if (missing) {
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
        if (options && ValueOption("--scale", argc, argv, i, scaleText, missing)) {
            scale = std::atoi(scaleText.c_str());
            if (missing || scaleText.find_first_not_of("0123456789") != std::string::npos ||
                scaleText.size() > 2 || scale < pixloom::kLeastScale || scale > pixloom::kMostScale) {
                std::fputs("pixloom-batch: --scale needs a number 1 to 16\n", stderr);
                std::fputs(kUsage, stderr);
                return 2;
            }
            continue;
        }
        if (options && ValueOption("--frames", argc, argv, i, frames, missing)) {
            std::string error;
            if (!pixloom::ParseFrameRange(frames, first, last, error)) {
                std::fprintf(stderr, "pixloom-batch: --frames: %s\n", error.c_str());
                std::fputs(kUsage, stderr);
                return 2;
            }
            framesGiven = true;
            continue;
        }
        if (options && std::strcmp(a, "--dry-run") == 0) {
            dryRun = true;
            continue;
        }
        if (options && std::strcmp(a, "--confine") == 0) {
            confine = true;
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
    BatchHost::InstallInterruptHandler();
    if (framesGiven) {
        // A slice that cannot be rendered is refused before anything is written.
        ImageFormat startFormat = ImageFormat::Bmp;
        ParseImageFormat(format, startFormat);
        FrameSlice wanted;
        wanted.active = true;
        wanted.first = first;
        wanted.last = last;
        std::ifstream in;
        if (ScriptFileProblem(script, false).empty()) in.open(script, std::ios::binary);
        const std::string problem =
            in.is_open()
                ? SliceProblemBeforeRun(in, wanted, startFormat, [] { return StopSignals::Received() != 0; })
                : std::string();
        if (const int status = StopSignals::ExitStatus(); status != 0) return status;
        if (!problem.empty()) {
            std::fprintf(stderr, "pixloom-batch: --frames %s: %s\n", TerminalText(frames, false).c_str(),
                         TerminalText(problem, false).c_str());
            return 2;
        }
    }
    BatchHost host(stderr, isatty(STDERR_FILENO) == 1);
    Program p(host);
    p.script.observer = &host;
    InstallModules(p);
    StartUp(p, static_cast<uint16_t>(std::time(nullptr)));
    StartUpRequest(p);
    ParseImageFormat(format, p.imageFormat);
    p.imageScale = scale;
    FrameSlice& slice = p.script.slice;
    slice.active = framesGiven || dryRun;
    slice.first = first;
    slice.last = last;
    slice.dryRun = dryRun;
    if (confine) p.script.confinement.mode = WriteConfinement::Mode::Refuse;
    if (dryRun) host.SetDryRunOutput(stdout);
    const bool opened = RunScript(p, script);
    host.EndProgress();
    if (!dryRun) ShutDown(p);  // a dry run leaves the settings file as it is
    std::fflush(stdout);

    if (const int status = StopSignals::ExitStatus(); status != 0) return status;
    if (!opened) return 2;
    if (const std::string problem = framesGiven ? SliceProblem(p.script) : std::string(); !problem.empty()) {
        std::fprintf(stderr, "pixloom-batch: --frames %s: %s\n", frames.c_str(), problem.c_str());
        return 2;
    }
    return host.ErrorShown() ? 1 : 0;
} catch (const std::bad_alloc&) {
    std::fputs("pixloom-batch: not enough memory: the run was stopped\n", stderr);
    return 1;
}
