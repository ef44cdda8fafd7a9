/*
 * Checks that a write through ReplacingFile or WriteFileAtomically either puts the complete new
 * bytes in place or leaves the old target, with no temporary file beside it. Each test works in a
 * Folder of its own. Some pass their output through a substitute write call set with
 * SetWriteCallForTesting; those that count calls share callsLeft, which has to be set before the
 * writing starts.
 */
#include "base/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/temporary_files.h"

namespace pixloom {
namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        dir = fs::temp_directory_path() /
              ("pixloom-replace-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
        // Puts the real write call back even when a failed ASSERT leaves the test early; otherwise
        // later tests would write through the substitute.
        SetWriteCallForTesting(nullptr);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Names in the folder other than the ones given.
    std::vector<std::string> Others(std::initializer_list<std::string> known) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
        }
        return out;
    }
    static inline int counter = 0;
    fs::path dir;
};

std::string Slurp(const std::string& path) {
    // A file that cannot be opened reads as empty text, so a match with non-empty text also proves
    // that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Write calls that fail the way a disk or a signal makes them fail.
int callsLeft = 0;
ssize_t FailsWithNoSpace(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}
ssize_t WritesNothing(int, const void*, size_t) {
    // With callsLeft at 1, the first call brings it to 0 and passes; a second brings it to -1 and
    // fails the test. A writer that retried on a result of 0 could loop forever.
    if (--callsLeft < 0) ADD_FAILURE() << "a write of nothing was tried again";
    return 0;
}
ssize_t InterruptedThenShort(int fd, const void* bytes, size_t count) {
    // Every other call is interrupted; the rest write at most 7 bytes.
    if (++callsLeft % 2 == 1) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, bytes, count < 7 ? count : 7);
}
// With callsLeft at 3, three calls write up to 1000 bytes each and the fourth fails with EIO, so
// the temporary already holds data when the error comes.
ssize_t FailsAfterSomeBytes(int fd, const void* bytes, size_t count) {
    if (callsLeft-- <= 0) {
        errno = EIO;
        return -1;
    }
    return ::write(fd, bytes, count < 1000 ? count : 1000);
}

TEST(ReplacingFile, AFailingWriteLeavesTheTargetAndNoTemporary) {
    struct Case {
        const char* name;
        WriteCall call;
        int calls;
    };
    const Case cases[] = {
        {"full disk", FailsWithNoSpace, 0},
        {"nothing written", WritesNothing, 1},
        {"error after some bytes", FailsAfterSomeBytes, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        const std::string target = f.Path("picture.bmp");
        Spit(target, "old picture");
        callsLeft = c.calls;
        SetWriteCallForTesting(c.call);
        // Bigger than the buffer, so that the writes happen before Commit too.
        const std::string bytes(300000, 'n');
        EXPECT_FALSE(WriteFileAtomically(target, bytes));
        SetWriteCallForTesting(nullptr);
        EXPECT_EQ(Slurp(target), "old picture");
        EXPECT_TRUE(f.Others({"picture.bmp"}).empty());
    }
}

// The kernel's own refusal, as a full disk gives it: a file size limit.
TEST(ReplacingFile, AFileTooLargeForTheDiskLeavesTheTargetAndNoTemporary) {
    Folder f;
    const std::string target = f.Path("big.bmp");
    Spit(target, "old picture");
    // SIGXFSZ ends the process by default; while it is ignored, a write past the limit fails with
    // EFBIG instead.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The hard limit stays as it was, because an unprivileged process may raise its soft limit
    // again but not a lowered hard limit.
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteFileAtomically(target, std::string(250000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(Slurp(target), "old picture");
    EXPECT_TRUE(f.Others({"big.bmp"}).empty());
}

TEST(ReplacingFile, InterruptedAndShortWritesAreCarriedOn) {
    Folder f;
    const std::string target = f.Path("list.txt");
    callsLeft = 0;
    SetWriteCallForTesting(InterruptedThenShort);
    std::string bytes;
    // This makes 23890 bytes: 10 lines of 2, 90 of 3, 900 of 4 and 4000 of 5. At 7 bytes a call
    // that takes at least 3413 successful writes, each after an interrupted one, so a lost or
    // repeated piece shows in the comparison.
    for (int i = 0; i < 5000; ++i) bytes += std::to_string(i) + "\n";
    EXPECT_TRUE(WriteFileAtomically(target, bytes));
    SetWriteCallForTesting(nullptr);
    EXPECT_EQ(Slurp(target), bytes);
    EXPECT_TRUE(f.Others({"list.txt"}).empty());
}

// A large picture goes out in parts (each sent on to the disk as it is written): every
// byte arrives in order, whatever comes between the parts, and a header written again
// at the end lands where it was; a write that fails after some parts leaves the old file.
TEST(ReplacingFile, LargeWritesArriveWholeInPartsAndAFailureAmongThemLeavesTheTarget) {
    Folder f;
    const std::string target = f.Path("BIG.BMP");
    for (const size_t size : {(size_t{2} << 20) - 1, size_t{2} << 20, (size_t{5} << 20) + 3}) {
        std::string pixels(size, '\0');
        // The pattern repeats after 251 bytes, which fits no power of two, and shifts by one every
        // 65537 bytes, so swapped or repeated parts show up. Byte 65536 is 25 + 0 = 25 and byte
        // 65537 is 26 + 1 = 27.
        for (size_t i = 0; i < size; ++i) pixels[i] = static_cast<char>(i % 251 + i / 65537);
        ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write(std::string("HEAD")));
        ASSERT_TRUE(file.Write(pixels.data(), pixels.size()));
        ASSERT_TRUE(file.Write(std::string(70000, 'x')));  // buffered, then past the buffer
        // Offset 0 lies far behind the current end of the output; the four bytes must change there
        // without cutting or moving what follows.
        ASSERT_TRUE(file.Rewrite(0, "head", 4));
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(Slurp(target), "head" + pixels + std::string(70000, 'x')) << size;
    }
    const std::string before = Slurp(target);
    callsLeft = 3000;  // about 3 MB, then a failure
    SetWriteCallForTesting(FailsAfterSomeBytes);
    ReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    // The text is 5242880 bytes and the substitute fails after 3000000, so the error already comes
    // inside Write.
    EXPECT_FALSE(file.Write(std::string(size_t{5} << 20, 'y')));
    // Commit has to refuse after a failed Write, or a cut-off file would replace the target.
    EXPECT_FALSE(file.Commit());
    SetWriteCallForTesting(nullptr);
    EXPECT_EQ(Slurp(target), before);
    EXPECT_TRUE(f.Others({"BIG.BMP"}).empty());
}

TEST(ReplacingFile, StreamedChunksAppearOnlyAtCommitAndAbandonRemovesThem) {
    Folder f;
    const std::string target = f.Path("anim.gif");
    Spit(target, "before");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(file.Write(std::string(4000, static_cast<char>('a' + i % 26))));
        EXPECT_EQ(Slurp(target), "before");
        EXPECT_EQ(f.Others({"anim.gif"}).size(), 1u);  // the temporary, beside it
        file.Abandon();
        EXPECT_TRUE(f.Others({"anim.gif"}).empty());
        // After Abandon there is nothing left to put in place, so Commit reports failure.
        EXPECT_FALSE(file.Commit());
    }
    {
        ReplacingFile file;  // destroyed without Commit
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write(std::string("never")));
    }
    EXPECT_EQ(Slurp(target), "before");
    EXPECT_TRUE(f.Others({"anim.gif"}).empty());
    ReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write(std::string("after")));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Slurp(target), "after");
    EXPECT_TRUE(f.Others({"anim.gif"}).empty());
}

TEST(ReplacingFile, LinksAreWrittenThroughOrReplacedAsAsked) {
    Folder f;
    fs::create_directories(f.dir / "real");
    const std::string real = f.Path("real/pixloom.ini");
    Spit(real, "old");
    fs::create_symlink(real, f.dir / "link.ini");
    fs::create_symlink(real, f.dir / "menu.desktop");

    ASSERT_TRUE(WriteFileAtomically(f.Path("link.ini"), "through"));
    EXPECT_TRUE(fs::is_symlink(f.dir / "link.ini"));
    EXPECT_EQ(Slurp(real), "through");

    ReplaceOptions replace;
    replace.link = LinkedTarget::Replace;
    ASSERT_TRUE(WriteFileAtomically(f.Path("menu.desktop"), "own file", replace));
    EXPECT_FALSE(fs::is_symlink(f.dir / "menu.desktop"));
    EXPECT_EQ(Slurp(f.Path("menu.desktop")), "own file");
    // The link's former target still holds the first text, which shows that the second write did
    // not follow the link.
    EXPECT_EQ(Slurp(real), "through");
}

TEST(ReplacingFile, RefusesFoldersAndReadOnlyFilesUnlessAllowed) {
    Folder f;
    fs::create_directories(f.dir / "taken/inside");
    EXPECT_FALSE(WriteFileAtomically(f.Path("taken"), "x"));
    EXPECT_TRUE(fs::is_directory(f.dir / "taken/inside"));
    EXPECT_FALSE(WriteFileAtomically(f.Path("missing/file"), "x"));

    const std::string locked = f.Path("locked.pal");
    Spit(locked, "old");
    ::chmod(locked.c_str(), 0444);
    if (::access(locked.c_str(), W_OK) != 0) {  // root may write anything
        EXPECT_FALSE(WriteFileAtomically(locked, "new"));
        EXPECT_EQ(Slurp(locked), "old");
    }
    ReplaceOptions anyway;
    anyway.refuseReadOnly = false;
    // Replacing by rename needs write permission on the folder, not on the old file, so mode 0444
    // does not prevent it.
    EXPECT_TRUE(WriteFileAtomically(locked, "new", anyway));
    EXPECT_EQ(Slurp(locked), "new");
    struct stat st {};
    ::stat(locked.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u);  // the old file's mode is kept
    EXPECT_TRUE(f.Others({"taken", "locked.pal"}).empty());
}

TEST(TemporaryFiles, WhatIsBeingWrittenCanBeRemovedAsAHandlerWould) {
    Folder f;
    ReplacingFile a, b;
    ASSERT_TRUE(a.Open(f.Path("one.bmp")));
    ASSERT_TRUE(b.Open(f.Path("two.bmp")));
    ASSERT_TRUE(WriteFileAtomically(f.Path("done.bmp"), "finished"));
    EXPECT_EQ(f.Others({"done.bmp"}).size(), 2u);
    // Both objects are still open here, as they could be when a signal arrives. They are declared
    // after the Folder and so destroyed before it, with their temporaries already gone.
    RemoveTemporaryFiles();
    EXPECT_TRUE(f.Others({"done.bmp"}).empty());
    EXPECT_EQ(Slurp(f.Path("done.bmp")), "finished");
}

}  // namespace
}  // namespace pixloom
