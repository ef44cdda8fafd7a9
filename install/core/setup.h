// The setup program's state and its steps: paths, options and requirements, the copy
// phase, the program group and the whole sequence. No window system here: every question
// and every drawing goes through the SetupHost.
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "install/core/progman.h"
#include "install/core/script.h"
#include "install/core/setup_host.h"

namespace install {

// SetupResult values.
namespace result {
constexpr int16_t kOk = 0;
constexpr int16_t kAborted = 1;          // the user confirmed the abort question
constexpr int16_t kMissingOrWrite = 2;   // a source file or disk not found, or writing failed
constexpr int16_t kOpenFailed = 3;       // a file failed to open
constexpr int16_t kDialogStop = 2000;    // Paths or Options left with Quit / Abort
constexpr int16_t kHardware = 2001;      // a hardware requirement is not met
constexpr int16_t kRequiredFile = 2002;  // a required file is missing
constexpr int16_t kValueTooLong = 2003;  // a name in the script is longer than its field
}  // namespace result

// Copy-phase progress counters.
struct Progress {
    int32_t total = 0;  // file entries of all disks
    int32_t current = 1;
    int32_t overallPrevious = 0;
    int64_t perFilePrevious = 0;
};

struct Setup {
    Setup(InstallScript s, SetupHost& h, std::string windows)
        : script(std::move(s)), host(&h), windowsDir(std::move(windows)) {}

    InstallScript script;
    SetupHost* host;
    ProgmanServer* progman = nullptr;  // none: groups are not made
    std::string windowsDir;            // the Windows directory stand-in

    int16_t setupResult = result::kOk;
    std::string caption = "Installer";  // "%s - Install" once the sequence starts

    // Where the setup was started from: a relative directory typed in the Paths dialog
    // lies there, whatever the current directory has become. Empty: the current
    // directory when the Paths step begins.
    std::string startDir;
    // Paths; after the Paths step each ends with a separator.
    std::string sourceDir;
    std::string sourceRoot;
    std::string destRoot;

    bool mirroredLayout = false;
    int lastAskedDisk = 0;
    Progress progress;
    // Destinations the copy left out because their option was off (and that no other
    // entry installed), lexically normal: no launcher may start or open one of them.
    std::set<std::string> leftOutFiles;

    // One message box through the host, returning true for Okay.
    bool Message(MessageId id, std::string caption, std::string text, MessageIcon icon, bool okayCancel,
                 bool systemModal, MessageOwner owner);
};

// "%s - Install" and the like, filled with APPNAME.
std::string SetupCaption(const InstallScript& script);

// The Paths step: validation of the two fields, creation of DestRoot, SourceRoot.
bool AskPaths(Setup& setup);
// One "Continue" of the Paths dialog with the typed texts; true closes the dialog.
bool AcceptPaths(Setup& setup, const std::string& caption, std::string from, std::string to);

// Options dialog, required files, hardware tests.
bool CheckRequirements(Setup& setup);

// False when entry belongs to an option that is off.
bool ChosenByOptions(const InstallScript& script, const FileEntry& entry);

// The copy phase and its parts.
void InstallFiles(Setup& setup);
void CopyEntry(Setup& setup, const std::string& source, const std::string& destination);
void ExpandCopy(Setup& setup, const std::string& source, const std::string& destination);
int64_t DrawProgress(Setup& setup, int64_t previous, int64_t current, int64_t total, ProgressBar bar,
                     bool percentMode);
void ResetProgress(Setup& setup);

// The "&Quit" of the Installing dialog: asks whether to abort; Okay sets SetupResult 1.
void RequestAbort(Setup& setup);

// The program group: CreateGroup, then one AddItem per entry with an item name.
void MakeProgramGroup(Setup& setup);

// The whole run, from the opening message to the final warning.
void SetupSequence(Setup& setup);

// The Disk Request dialog's group box text for disk d (from 0).
std::string DiskRequestText(const InstallScript& script, int disk);

}  // namespace install
