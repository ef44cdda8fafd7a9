// The steps before the copy: the Paths dialog's checks, the Options dialog, the required
// files and the hardware tests.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/number_text.h"
#include "install/core/paths.h"
#include "install/core/setup.h"

namespace install {
namespace {

// The Paths dialog's fields hold this many characters.
constexpr size_t kPathFieldLength = 127;

bool EndsWithSeparator(const std::string& s) { return !s.empty() && s.back() == kSeparator; }

// One trailing separator removed, except from the root itself.
std::string DropTrailingSeparator(std::string path) {
    // The length test keeps the root whole: "/opt/" becomes "/opt", but "/" stays, since dropping
    // its only character would leave an empty path.
    if (path.size() > 1 && EndsWithSeparator(path)) path.pop_back();
    return path;
}

std::string WithSeparator(std::string path) {
    // Adds a separator only where one is missing, so "/opt" and "/opt/" both give "/opt/".
    if (!EndsWithSeparator(path)) path += kSeparator;
    return path;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A regular file that opens for reading.
bool OpensForReading(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name turns out to be a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // A directory can also be opened with O_RDONLY, so a successful open alone does not prove
    // there is a file.
    const bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return ok;
}

std::string ProgramDirectory() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the path is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind(kSeparator);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The system's file search: the current directory, the Windows directory and its SYSTEM
// directory, the program's directory, then the directories of PATH. A name with a
// directory part is opened as it is.
bool FindRequiredFile(const Setup& setup, const std::string& name) {
    // A PREFILE key absent from the script arrives here as empty text, counts as not found and so
    // stops the setup.
    if (name.empty()) return false;
    if (name.find(kSeparator) != std::string::npos) return OpensForReading(name);
    // After AcceptPaths has succeeded the current directory is the chosen source directory, so
    // files lying there are found first.
    std::vector<std::string> dirs = {CurrentDirectory()};
    if (!setup.windowsDir.empty()) {
        dirs.push_back(setup.windowsDir);
        dirs.push_back(SystemDirectory(setup.windowsDir));
    }
    dirs.push_back(ProgramDirectory());
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        // Splits PATH at colons and drops empty entries: "/usr/bin::/bin" adds "/usr/bin" and
        // "/bin". The last piece has no colon after it and ends the loop.
        while (true) {
            const size_t colon = rest.find(':');
            std::string_view dir = rest.substr(0, colon);
            if (!dir.empty()) dirs.emplace_back(dir);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    // The first hit ends the search. Empty entries are skipped because ProgramDirectory returns an
    // empty string when it cannot tell where the program is.
    for (const std::string& dir : dirs)
        if (!dir.empty() && OpensForReading(MatchCase(JoinPath(dir, "", name)))) return true;
    return false;
}

struct Resolution {
    int width, height;
};
// Indexed by the script's RES value minus one, so the order matters: RES 2 means 800 by 600.
constexpr Resolution kResolutions[] = {{640, 480}, {800, 600}, {1024, 768}};

}  // namespace

std::string SetupCaption(const InstallScript& script) { return script.appName + " - Install"; }

bool Setup::Message(MessageId id, std::string cap, std::string text, MessageIcon icon, bool okayCancel,
                    bool systemModal, MessageOwner owner) {
    SetupMessage m{id, std::move(cap), std::move(text), icon, okayCancel, systemModal, owner};
    return host->ShowMessage(m);
}

// Three options give 63, 76 and 112; each further option moves all three values down by 16.
OptionsLayout OptionsLayoutFor(int n) { return OptionsLayout{16 * n + 15, 16 * n + 28, 16 * n + 64}; }

// Checks run in the order length, source, destination, and the first failure shows its message and
// returns false. The destination comes last so that a bad source never leaves a newly made
// directory behind.
bool AcceptPaths(Setup& setup, const std::string& cap, std::string from, std::string to) {
    auto say = [&](MessageId id, std::string text, bool question = false) {
        return setup.Message(id, cap, std::move(text), question ? MessageIcon::Question : MessageIcon::None,
                             question, false, MessageOwner::PathsDialog);
    };
    // Paths are kept as typed: on this system case names other directories.
    if (from.empty() || to.empty() || from.size() > kPathFieldLength || to.size() > kPathFieldLength) {
        // The limit applies to the text as typed, before TypedDirectory works on it: 127
        // characters pass, 128 do not.
        say(MessageId::InvalidLength, "Invalid directory length");
        return false;
    }
    // Both paths are taken with startDir, not the current directory, because the chdir of an
    // earlier attempt may have moved the latter.
    from = DropTrailingSeparator(TypedDirectory(setup.startDir, from));
    to = DropTrailingSeparator(TypedDirectory(setup.startDir, to));
    setup.sourceDir = from;
    setup.destRoot = to;

    // The chdir is both test and effect: it fails unless the directory exists and can be entered,
    // and on success the process stays there.
    if (::chdir(from.c_str()) != 0) {
        say(MessageId::InvalidSource, Quoted(from) + " is not a valid source directory.");
        return false;
    }
    if (PathPresent(to)) {
        if (!say(MessageId::DestinationExists,
                 Quoted(to) + " already exists.  Do you still wish to install in this directory?", true))
            return false;
    } else if (::mkdir(to.c_str(), 0777) != 0) {
        // mkdir makes a single level, so a destination whose parent is missing ends here as well.
        say(MessageId::InvalidDestination, Quoted(to) + " is not a valid destination directory.");
        return false;
    }
    setup.sourceDir = WithSeparator(from);
    setup.destRoot = WithSeparator(to);
    return true;
}

// Proposes the current directory and the script's first destination, has AcceptPaths judge the
// entries through the callback, then settles where the files are read from.
bool AskPaths(Setup& setup) {
    setup.destRoot = setup.script.destDirs.empty() ? std::string() : setup.script.destDirs[0];
    // Set only once, before any chdir, so every attempt starts from the same directory.
    if (setup.startDir.empty()) setup.startDir = CurrentDirectory();
    PathsDialog dialog;
    dialog.caption = setup.script.appName + " - Paths";
    setup.sourceDir = CurrentDirectory();
    dialog.from = setup.sourceDir;
    dialog.to = setup.destRoot;
    bool accepted = false;
    // The callback holds references to locals of this function, so it must not be called after
    // RunPathsDialog has returned.
    dialog.onContinue = [&](const std::string& from, const std::string& to) {
        accepted = AcceptPaths(setup, dialog.caption, from, to);
        return accepted;
    };
    const DialogOutcome outcome = setup.host->RunPathsDialog(dialog);
    // Continue alone is not enough: accepted holds the last verdict of AcceptPaths, so unchecked
    // paths are never used.
    if (outcome == DialogOutcome::Continue && accepted) {
        // With a FILES entry in the source directory that entry becomes the source root, otherwise
        // the source directory itself does.
        const std::string files = MatchCase(JoinPath(setup.sourceDir, "", "FILES"));
        setup.sourceRoot = WithSeparator(PathPresent(files) ? files : setup.sourceDir);
        return true;
    }
    if (outcome == DialogOutcome::Failed)
        setup.Message(MessageId::CannotCreateDialog, setup.caption, "Can't create Dialog Box",
                      MessageIcon::Warning, false, true, MessageOwner::SetupWindow);
    setup.setupResult = result::kDialogStop;
    return false;
}

// Works in three stages: options, required files, hardware. A stage that fails sets its own
// setupResult and returns false, so later stages do not run.
bool CheckRequirements(Setup& setup) {
    InstallScript& s = setup.script;
    if (!s.optionTexts.empty()) {
        OptionsDialog dialog{s.appName + " - Options", s.optionTexts,
                             OptionsLayoutFor(static_cast<int>(s.optionTexts.size()))};
        const DialogOutcome outcome = setup.host->RunOptionsDialog(dialog, s.optionFlags);
        if (outcome != DialogOutcome::Continue) {
            if (outcome == DialogOutcome::Failed)
                setup.Message(MessageId::CannotCreateDialog, setup.caption, "Can't create Dialog Box",
                              MessageIcon::Warning, false, true, MessageOwner::SetupWindow);
            setup.setupResult = result::kDialogStop;
            return false;
        }
    }

    for (const std::string& name : s.preFiles) {
        if (!FindRequiredFile(setup, name)) {
            setup.Message(
                MessageId::RequiredFileMissing, "Install Error",
                "Can't find required file " + Quoted(name) + ".\nYou need this file for this application.",
                MessageIcon::Warning, false, true, MessageOwner::SetupWindow);
            setup.setupResult = result::kRequiredFile;
            return false;
        }
    }

    // Each failing test overwrites the one message, so the last failure is reported.
    std::string failure;
    // Without screen facts a requirement cannot be judged: the user gets a notice and the test
    // counts as passed.
    const std::optional<ScreenFacts> screen = setup.host->Screen();
    auto untested = [&](const char* key) {
        setup.host->Notice(std::string("The ") + key + " requirement was not tested: there is no screen.");
    };
    // Values outside 1 to 3 ask for nothing. COLOR 2 on a 4-bit screen compares 4 with 8 and fails
    // with "Need at least 256 colors".
    if (s.requireColor >= 1 && s.requireColor <= 3) {
        static const int kBits[] = {4, 8, 9};
        static const char* const kTexts[] = {"Need at least 16 colors", "Need at least 256 colors",
                                             "Need more than 256 colors"};
        if (!screen)
            untested("COLOR");
        else if (screen->colorBits < kBits[s.requireColor - 1])
            failure = kTexts[s.requireColor - 1];
    }
    // Either dimension can fail the test: RES 3 on a 1280 by 720 screen fails because 720 is below
    // 768.
    if (s.requireRes >= 1 && s.requireRes <= 3) {
        const Resolution r = kResolutions[s.requireRes - 1];
        if (!screen)
            untested("RES");
        else if (screen->width < r.width || screen->height < r.height)
            failure =
                "Need at least " + std::to_string(r.width) + "x" + std::to_string(r.height) + " resolution";
    }
    if (s.requireMouse > 0) {
        if (!screen)
            untested("MOUSE");
        else if (!screen->mouse)
            failure = "Mouse needed";
    }
    // MATH and PROC: every processor this program runs on has a floating-point unit and
    // does all a 80486 did, so those tests always pass.
    if (!failure.empty()) {
        setup.Message(MessageId::HardwareFailure, setup.caption, "Hardware requirement failure:\n" + failure,
                      MessageIcon::Warning, false, true, MessageOwner::SetupWindow);
        setup.setupResult = result::kHardware;
        return false;
    }
    return true;
}

// Only records the wish to abort. The result is tested after the question is answered, so a
// failure already stored in setupResult is not overwritten.
void RequestAbort(Setup& setup) {
    const bool yes =
        setup.Message(MessageId::ConfirmAbort, "Install", "Are you sure you want to abort the installation?",
                      MessageIcon::Question, true, false, MessageOwner::InstallingDialog);
    if (yes && setup.setupResult == result::kOk) setup.setupResult = result::kAborted;
}

}  // namespace install
