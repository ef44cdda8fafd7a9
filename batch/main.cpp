// pixloom-batch: runs a script without a window, exactly as the desktop program would.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/readable_text.h"
#include "base/stop_signals.h"
#include "batch/batch_host.h"
#include "batch/command_line.h"
#include "program/generation.h"
#include "program/program.h"
#include "generators/registry.h"
#include "program/frame_slice.h"
#include "program/script.h"
#include "program/script_file.h"

namespace {

// Why the slice asked for cannot be rendered, found before anything is written; "" when
// it can (or the script cannot be read, which running it reports).
std::string SliceProblemOfScript(const pixloom::batch::Options& options) {
    using namespace pixloom;
    if (options.script == "-") return {};  // read once, by the run itself
    ImageFormat startFormat = ImageFormat::Bmp;
    ParseImageFormat(options.format, startFormat);
    FrameSlice wanted;
    wanted.active = true;
    wanted.first = options.first;
    wanted.last = options.last;
    std::ifstream in;
    if (ScriptFileProblem(options.script, false).empty()) in.open(options.script, std::ios::binary);
    if (!in.is_open()) return {};
    return SliceProblemBeforeRun(in, wanted, startFormat, [] { return StopSignals::Received() != 0; });
}

}  // namespace

// A failure to allocate that no reader or writer took ends the run with a message,
// never with an abort.
int main(int argc, char** argv) try {
    using namespace pixloom;
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    // One heap for every thread: the pool's workers compute and hardly allocate, and a
    // heap of their own (set up at a worker's first allocation or free, at its exit if
    // not before) costs each a 64 MiB mapping and its changes, all under the process's
    // lock on its mappings, which the other threads starting, faulting pages in or
    // ending then wait for.
    mallopt(M_ARENA_MAX, 1);
#endif
    batch::Options options;
    std::string error;
    if (!batch::ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "pixloom-batch: %s\n", TerminalText(error, false).c_str());
        std::fputs(batch::kUsage, stderr);
        return 2;
    }
    if (options.action == batch::Options::Action::Help) {
        std::fputs(batch::kHelp, stdout);
        return 0;
    }
    if (options.action == batch::Options::Action::Version) {
        std::printf("pixloom-batch %s\n", PIXLOOM_VERSION);
        return 0;
    }
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
        std::fprintf(stderr, "pixloom-batch: -C %s: %s\n", TerminalText(options.directory, false).c_str(),
                     std::strerror(errno));
        return 2;
    }

    BatchHost::InstallInterruptHandler();
    if (options.framesGiven) {
        // A slice that cannot be rendered is refused before anything is written.
        const std::string problem = SliceProblemOfScript(options);
        if (const int status = StopSignals::ExitStatus(); status != 0) return status;
        if (!problem.empty()) {
            std::fprintf(stderr, "pixloom-batch: --frames %s: %s\n",
                         TerminalText(options.frames, false).c_str(), TerminalText(problem, false).c_str());
            return 2;
        }
    }
    BatchHost host(stderr, !options.quiet && isatty(STDERR_FILENO) == 1);
    host.SetQuiet(options.quiet);
    Program p(host);
    p.script.observer = &host;
    p.script.strict = options.strict;
    InstallModules(p);
    StartUp(p, static_cast<uint16_t>(std::time(nullptr)));
    StartUpRequest(p);
    ParseImageFormat(options.format, p.imageFormat);
    p.imageScale = options.scale;
    FrameSlice& slice = p.script.slice;
    slice.active = options.framesGiven || options.dryRun;
    slice.first = options.first;
    slice.last = options.last;
    slice.dryRun = options.dryRun;
    if (options.confine) p.script.confinement.mode = WriteConfinement::Mode::Refuse;
    if (options.dryRun) host.SetDryRunOutput(stdout);
    const bool opened = RunScript(p, options.script);
    host.EndProgress();
    if (!options.dryRun) ShutDown(p);  // a dry run leaves the settings file as it is
    std::fflush(stdout);

    if (const int status = StopSignals::ExitStatus(); status != 0) return status;
    if (!opened) return 2;
    if (p.script.strictStopped) return 1;
    if (const std::string problem = options.framesGiven ? SliceProblem(p.script) : std::string();
        !problem.empty()) {
        std::fprintf(stderr, "pixloom-batch: --frames %s: %s\n", options.frames.c_str(), problem.c_str());
        return 2;
    }
    return host.ErrorShown() ? 1 : 0;
} catch (const std::bad_alloc&) {
    std::fputs("pixloom-batch: not enough memory: the run was stopped\n", stderr);
    return 1;
}
