// The copy phase: every file entry of every disk, disks asked for, files expanded and
// containers unpacked, with the progress bars of the Installing dialog.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "base/number_text.h"
#include "base/replacing_file.h"
#include "install/core/comb.h"
#include "install/core/expand.h"
#include "install/core/paths.h"
#include "install/core/setup.h"
#include "install/core/source_file.h"

namespace install {
namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

void CopyMessage(Setup& setup, MessageId id, std::string text) {
    setup.Message(id, setup.caption, std::move(text), MessageIcon::Warning, false, true,
                  MessageOwner::InstallingDialog);
}

void CannotOpen(Setup& setup, const std::string& path, bool forOutput) {
    CopyMessage(setup, forOutput ? MessageId::CannotOpenOutput : MessageId::CannotOpenInput,
                "Can't open " + Quoted(path) + (forOutput ? " for output." : " for input."));
    setup.setupResult = result::kOpenFailed;
}

void WriteFailed(Setup& setup, const std::string& path) {
    CopyMessage(setup, MessageId::WriteError, "Error writing file " + Quoted(path) + ".");
    setup.setupResult = result::kMissingOrWrite;
}

// A destination written beside itself and renamed into place when complete, so a copy
// that fails or is aborted never leaves half a file where a good one stood. It replaces
// whatever stands at its name, a link included, and never writes through a link.
pixloom::ReplaceOptions DestinationOptions(unsigned mode) {
    pixloom::ReplaceOptions options;
    options.link = pixloom::LinkedTarget::Replace;
    options.refuseReadOnly = false;
    options.mode = static_cast<int>(mode);
    options.suffix = ".install-part";
    return options;
}

std::string CountText(int64_t total, int64_t at) {
    // With no entries at all there is nothing left to count down.
    const int64_t left = total - at;
    return std::to_string(left < 0 ? 0 : left);
}

std::string PercentText(int64_t part, int64_t total) {
    return std::to_string(total > 0 ? part * 100 / total : 0) + "%";
}

bool OptionOn(const InstallScript& s, int16_t index) {
    return index >= 0 && static_cast<size_t>(index) < s.optionFlags.size() &&
           s.optionFlags[static_cast<size_t>(index)] != 0;
}

std::string WithSeparator(std::string path) {
    if (path.empty() || path.back() != kSeparator) path += kSeparator;
    return path;
}

std::string SourceRootOf(const std::string& sourceDir) {
    const std::string files = MatchCase(JoinPath(sourceDir, "", "FILES"));
    return WithSeparator(PathPresent(files) ? files : sourceDir);
}

// The directory part of path, with its separator.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind(kSeparator);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A member name that stays inside the entry's directory.
bool SafeMemberName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// A destination below base must stay below it: no ".." among the components of its
// relative part, and no symbolic link among the directories it passes through, which
// could lead anywhere. The last component may be a link: a copy replaces it and never
// writes through it.
bool StaysInside(const std::string& base, std::string_view relative) {
    std::string path = base;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find(kSeparator, start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        if (part == "..") return false;
        const bool last = end == relative.size();
        if (!part.empty() && part != "." && !last) {
            path = JoinPath(path, "", part);
            struct stat st;
            if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsContainerPath(const std::string& path) {
    return path.size() >= 4 && pixloom::EqualsNoCase(path.substr(path.size() - 4), ".CMB");
}

// Copies the next size bytes of fd into a new file at path. Reports its own failures.
bool CopyMemberToTemp(Setup& setup, int fd, uint32_t size, const std::string& container,
                      const std::string& temp) {
    pixloom::ReplacingFile out;
    if (!out.Open(temp, DestinationOptions(0600))) {
        CannotOpen(setup, temp, true);
        return false;
    }
    uint8_t buffer[kTransferBlock];
    uint32_t left = size;
    while (left > 0) {
        const size_t want = left < sizeof buffer ? left : sizeof buffer;
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            CannotOpen(setup, container, false);
            return false;
        }
        if (!out.Write(buffer, static_cast<size_t>(n))) {
            WriteFailed(setup, temp);
            return false;
        }
        left -= static_cast<uint32_t>(n);
    }
    if (!out.Commit()) {
        WriteFailed(setup, temp);
        return false;
    }
    return true;
}

void CopyContainer(Setup& setup, int fd, const std::string& source, const std::string& destination) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        CannotOpen(setup, source, false);
        return;
    }
    const int64_t fileSize = st.st_size;
    uint8_t head[kCombHeaderSize];
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
        ::lseek(fd, kCombHeaderSize, SEEK_SET) < 0) {
        CannotOpen(setup, source, false);
        return;
    }
    const int count = CombMemberCount(head);
    int64_t position = kCombHeaderSize;
    MakeDirectories(setup.windowsDir);
    for (int i = 0; i < count; ++i) {
        char tempName[24];
        std::snprintf(tempName, sizeof tempName, "tmp%04d.lz", i);
        const std::string temp = JoinPath(setup.windowsDir, "", tempName);
        ::unlink(temp.c_str());

        uint8_t memberHead[kCombMemberHeaderSize];
        ssize_t got;
        do got = ::read(fd, memberHead, sizeof memberHead);
        while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(sizeof memberHead)) {
            CannotOpen(setup, source, false);
            return;
        }
        position += static_cast<int64_t>(kCombMemberHeaderSize);
        const CombMember member = ParseCombMember(memberHead);
        if (member.size > fileSize - position) {  // the container ends inside this member
            CannotOpen(setup, source, false);
            return;
        }
        const std::string memberDestination = DirectoryOf(destination) + member.name;
        if (!SafeMemberName(member.name)) {
            CannotOpen(setup, memberDestination, true);
            return;
        }
        // A member whose temporary file cannot be made ends the copy with its message:
        // passing over it would leave it out of a setup that then says it succeeded.
        if (!CopyMemberToTemp(setup, fd, member.size, source, temp)) {
            ::unlink(temp.c_str());
            return;
        }
        position += member.size;
        ExpandCopy(setup, temp, memberDestination);
        ::unlink(temp.c_str());
        if (setup.setupResult != result::kOk) return;
    }
}

}  // namespace

bool ChosenByOptions(const InstallScript& script, const FileEntry& entry) {
    return entry.optionIndex == -1 || OptionOn(script, entry.optionIndex);
}

int FilledWidth(int rectWidth, int percent) {
    const int width = rectWidth * percent / 100;
    return width > 1 ? width : 0;
}

PixelRect ProgressFrameRect(ProgressFrame frame, int bx, int by) {
    static const int kTop[] = {10, 28, 54, 72};  // in dialog units
    PixelRect r;
    r.left = bx * 44 / 4;
    r.right = r.left + bx * 156 / 4;
    r.top = by * kTop[static_cast<int>(frame)] / 8;
    r.bottom = r.top + bx * 12 / 4;  // bx here too: twelve horizontal dialog units tall
    return r;
}

int64_t DrawProgress(Setup& setup, int64_t previous, int64_t current, int64_t total, ProgressBar bar,
                     bool percentMode) {
    BarDrawing d;
    d.bar = bar;
    d.percent = static_cast<int>(total > 0 ? current * 100 / total : 0);
    d.oldText = percentMode ? PercentText(previous, total) : CountText(total, previous);
    d.newText = percentMode ? std::to_string(d.percent) + "%" : CountText(total, current);
    setup.host->DrawBar(d);
    return current;
}

void ResetProgress(Setup& setup) {
    setup.progress.perFilePrevious = 0;
    setup.host->ClearProgress();
    setup.progress.overallPrevious =
        static_cast<int32_t>(DrawProgress(setup, setup.progress.overallPrevious, setup.progress.current,
                                          setup.progress.total, ProgressBar::Overall, false));
}

namespace {

// ExpandCopy of a source already open (fd, which it closes; -1: it could not be opened).
void ExpandOpened(Setup& setup, int fd, const std::string& source, const std::string& destination) {
    ExpandedSource in;
    if (!in.Adopt(fd)) {
        CannotOpen(setup, source, false);
        return;
    }
    // The usual modes, whatever the disk's file had: executable for all when it was
    // executable, writable by the owner only.
    pixloom::ReplacingFile out;
    if (!out.Open(destination, DestinationOptions((in.Mode() & 0111) != 0 ? 0755 : 0644))) {
        CannotOpen(setup, destination, true);
        return;
    }
    const int64_t size = in.Size();
    int64_t remaining = size;
    const ExpandStatus status = in.Run([&](const uint8_t* data, size_t n) {
        remaining -= static_cast<int64_t>(n);
        setup.progress.perFilePrevious = DrawProgress(setup, setup.progress.perFilePrevious, size - remaining,
                                                      size, ProgressBar::PerFile, true);
        if (!out.Write(data, n)) WriteFailed(setup, destination);
        if (setup.host->PumpMessages()) RequestAbort(setup);
        return setup.setupResult == result::kOk;
    });
    if (status == ExpandStatus::ReadFailed && setup.setupResult == result::kOk)
        CannotOpen(setup, source, false);
    if (setup.setupResult != result::kOk) return;  // out discards its partial file
    if (!out.Commit()) {
        if (out.RenameFailed())
            CannotOpen(setup, destination, true);
        else
            WriteFailed(setup, destination);
    }
}

}  // namespace

void ExpandCopy(Setup& setup, const std::string& source, const std::string& destination) {
    ExpandOpened(setup, OpenSourceFile(source, ""), source, destination);
}

void CopyEntry(Setup& setup, const std::string& source, const std::string& destination) {
    // Only a regular file of the disk is copied: a pipe or a device would block, and a
    // symbolic link, or a file whose directories lead out of the disk's directory, could
    // hand over any file the setup can read (as root, any file at all).
    const int fd = OpenSourceFile(source, setup.sourceDir);
    if (fd < 0) {
        CannotOpen(setup, source, false);
        return;
    }
    uint8_t magic[4];
    const bool container = IsContainerPath(source) &&
                           ::pread(fd, magic, sizeof magic, 0) == static_cast<ssize_t>(sizeof magic) &&
                           IsCombSignature(magic);
    if (!container) {
        ExpandOpened(setup, fd, source, destination);  // the file opened and checked, not its name again
        return;
    }
    CopyContainer(setup, fd, source, destination);
    ::close(fd);
}

std::string DiskRequestText(const InstallScript& script, int disk) {
    const std::string label =
        static_cast<size_t>(disk) < script.disks.size() ? script.disks[static_cast<size_t>(disk)].label : "";
    return "Enter Disk #" + std::to_string(disk + 1) + " (" + label + ")";
}

namespace {

bool IsWindowsDir(const std::string& dir) { return pixloom::EqualsNoCase(dir, "WINDOWS"); }
bool IsSystemDir(const std::string& dir) { return pixloom::EqualsNoCase(dir, "SYSTEM"); }

// Makes the destination's subdirectories, tells whether the disks mirror them, and
// readies the counters for the first disk.
void PrepareCopy(Setup& setup) {
    InstallScript& s = setup.script;
    for (size_t i = 1; i < s.destDirs.size(); ++i)
        if (!IsWindowsDir(s.destDirs[i]) && !IsSystemDir(s.destDirs[i]) &&
            StaysInside(setup.destRoot, s.destDirs[i]))
            ::mkdir(JoinPath(setup.destRoot, "", s.destDirs[i]).c_str(), 0755);
    setup.mirroredLayout =
        s.destDirs.size() >= 2 && PathPresent(JoinPath(setup.sourceRoot, "", s.destDirs[1]));
    if (!s.destDirs.empty()) s.destDirs[0].clear();
    setup.lastAskedDisk = 0;
}

// Where one file entry comes from and goes to.
struct EntryPlan {
    std::string dir;  // its destination directory name
    std::string source;
    std::string destination;
    std::string sharedDir;  // the Windows or SYSTEM directory, made when needed
    bool inside = true;     // the destination stays in its directory
    bool selected = true;
};

std::string EntrySource(const Setup& setup, const std::string& dir, const FileEntry& e) {
    return MatchCase(JoinPath(setup.sourceRoot, setup.mirroredLayout ? dir : "", e.sourceName));
}

EntryPlan PlanEntry(const Setup& setup, const FileEntry& e) {
    const InstallScript& s = setup.script;
    EntryPlan plan;
    // An index beyond the list means the destination directory itself.
    if (e.dirIndex >= 0 && static_cast<size_t>(e.dirIndex) < s.destDirs.size())
        plan.dir = s.destDirs[static_cast<size_t>(e.dirIndex)];
    plan.source = EntrySource(setup, plan.dir, e);
    if (IsWindowsDir(plan.dir) || IsSystemDir(plan.dir)) {
        plan.sharedDir = IsWindowsDir(plan.dir) ? setup.windowsDir : SystemDirectory(setup.windowsDir);
        plan.destination = JoinPath(plan.sharedDir, "", e.destName);
        plan.inside = StaysInside(plan.sharedDir, e.destName);
        if (PathPresent(plan.destination)) plan.selected = false;  // a shared file already there stays
    } else {
        plan.destination = JoinPath(setup.destRoot, plan.dir, e.destName);
        plan.inside =
            StaysInside(setup.destRoot, plan.dir.empty() ? e.destName : JoinPath(plan.dir, "", e.destName));
    }
    if (!ChosenByOptions(s, e)) plan.selected = false;
    return plan;
}

// The Disk Request dialog, up to three times, until the entry's source is there. A
// directory typed counts for this file and the ones after.
bool AskForDisk(Setup& setup, int disk, const FileEntry& e, EntryPlan& plan) {
    const InstallScript& s = setup.script;
    const DiskRequest request{s.appName + " - Disk query", DiskRequestText(s, disk)};
    for (int tries = 0; tries < 3; ++tries) {
        std::string edited = setup.sourceDir;
        if (!setup.host->AskForDisk(request, edited)) return false;
        if (!edited.empty()) {
            setup.sourceDir = WithSeparator(edited);
            setup.sourceRoot = SourceRootOf(setup.sourceDir);
            plan.source = EntrySource(setup, plan.dir, e);
            setup.host->ShowCopyPaths(plan.source, plan.destination);
        }
        if (PathPresent(plan.source)) return true;
    }
    return false;
}

// A source that is not there: the disk is asked for once per disk; a second miss on the
// same disk, or a disk not given, ends the copy with "Can't locate".
void LocateSource(Setup& setup, int disk, const FileEntry& e, EntryPlan& plan) {
    if (PathPresent(plan.source)) return;
    bool found = false;
    if (disk != setup.lastAskedDisk) {
        setup.lastAskedDisk = disk;
        found = AskForDisk(setup, disk, e, plan);
    }
    if (found) return;
    setup.setupResult = result::kMissingOrWrite;
    setup.Message(MessageId::CannotLocate, "File Error",
                  "Can't locate " + Quoted(e.sourceName) + "\n\nThis file should be in the " +
                      Quoted(setup.sourceRoot) + " directory, but couldn't be located.",
                  MessageIcon::Warning, false, true, MessageOwner::InstallingDialog);
}

std::string Normal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

void InstallEntry(Setup& setup, int disk, const FileEntry& e) {
    EntryPlan plan = PlanEntry(setup, e);
    ResetProgress(setup);
    if (!plan.selected) {
        if (!ChosenByOptions(setup.script, e)) setup.leftOutFiles.insert(Normal(plan.destination));
        return;
    }
    setup.leftOutFiles.erase(Normal(plan.destination));
    setup.host->ShowCopyPaths(plan.source, plan.destination);
    LocateSource(setup, disk, e, plan);
    ++setup.progress.current;
    if (setup.setupResult != result::kOk) return;
    if (!plan.inside) {
        CannotOpen(setup, plan.destination, true);  // refused like one that cannot be created
        return;
    }
    if (!plan.sharedDir.empty()) MakeDirectories(plan.sharedDir);
    CopyEntry(setup, plan.source, plan.destination);
}

}  // namespace

void InstallFiles(Setup& setup) {
    Progress& progress = setup.progress;
    progress.total = static_cast<int32_t>(setup.script.TotalFileEntries());
    progress.current = 1;
    progress.overallPrevious = 0;
    ResetProgress(setup);
    PrepareCopy(setup);
    const InstallScript& s = setup.script;
    for (size_t d = 0; d < s.disks.size(); ++d)
        for (const FileEntry& e : s.disks[d].files) {
            InstallEntry(setup, static_cast<int>(d), e);
            if (setup.setupResult != result::kOk) return;
        }
}

}  // namespace install
