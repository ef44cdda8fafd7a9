// What the fuzz targets share: a private folder per run, whole-file reading and
// writing, a walk over the files below a folder, a quiet host for the image program
// with a simulated Ctrl-C, and a setup host that answers as the unattended setup does.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "program/generation.h"
#include "engine/host.h"
#include "program/program.h"
#include "engine/surface.h"
#include "install/core/setup_host.h"

namespace fuzz {

namespace fs = std::filesystem;

// A property that must hold: abort so the fuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

class TempRoot {
public:
    TempRoot() {
        std::string pattern = (fs::temp_directory_path() / "pixloom-fuzz-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        FUZZ_CHECK(!path_.empty());
    }
    ~TempRoot() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every entry below root (links not followed), as paths.
inline std::vector<std::string> Entries(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        out.push_back(it->path().string());
    return out;
}

inline bool Below(const std::string& path, const std::string& dir) {
    const std::string prefix = dir.back() == '/' ? dir : dir + "/";
    return path == dir || path.compare(0, prefix.size(), prefix) == 0;
}

// The image program's host for fuzzing: every question cancelled, messages counted,
// and after `budget` abort checks a Ctrl-C that holds from then on, so that work which
// runs until stopped (disc placement, long loops) ends.
class FuzzHost : public pixloom::Host {
public:
    explicit FuzzHost(long budget) : budget_(budget) {}
    void Reset(long budget) {
        budget_ = budget;
        checks_ = 0;
        messages = 0;
    }
    pixloom::MessageAnswer ShowMessage(std::string_view, std::string_view, pixloom::MessageButtons buttons,
                                       pixloom::MessageIcon) override {
        ++messages;
        return buttons == pixloom::MessageButtons::Ok || buttons == pixloom::MessageButtons::OkCancel
                   ? pixloom::MessageAnswer::Ok
                   : pixloom::MessageAnswer::Yes;
    }
    pixloom::InputEvent TakeInput(pixloom::AbortMode) override {
        if (++checks_ < budget_) return {};
        return {pixloom::InputEvent::Kind::KeyDown, pixloom::InputEvent::Escape, 0};
    }
    bool ScriptStopRequested() override { return checks_ >= budget_; }
    pixloom::Surface* OpenDisplay() override { return &surface_; }
    pixloom::Surface* PreviewSurface() override { return &surface_; }
    std::optional<std::string> AskOpenFile(const pixloom::FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSaveFile(const pixloom::FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSetToSave(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<std::string> AskSetToLoad(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<int> AskNumber(std::string_view, std::string_view, int) override { return std::nullopt; }

    int messages = 0;

private:
    long budget_;
    long checks_ = 0;
    pixloom::NullSurface surface_;
};

// A program started up with its settings file at settingsPath, kept for the whole run
// (the readers leave nothing behind that the next input would see).
inline pixloom::Program& LongLivedProgram(pixloom::Host& host, const std::string& settingsPath) {
    auto* p = new pixloom::Program(host);
    p->settingsPath = settingsPath;
    pixloom::StartUp(*p, 1);
    return *p;
}

// Answers as the unattended setup does: the paths given, the options as the script
// has them, no disk can be asked for, the README is not read.
class QuietSetupHost : public install::SetupHost {
public:
    QuietSetupHost(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}
    bool ShowMessage(const install::SetupMessage& m) override {
        ++messages;
        return m.id != install::MessageId::OfferReadme;
    }
    install::DialogOutcome RunPathsDialog(install::PathsDialog& d) override {
        return d.onContinue(from_, to_) ? install::DialogOutcome::Continue : install::DialogOutcome::Stop;
    }
    install::DialogOutcome RunOptionsDialog(const install::OptionsDialog&, std::vector<uint8_t>&) override {
        return install::DialogOutcome::Continue;
    }
    std::optional<install::ScreenFacts> Screen() override { return std::nullopt; }
    bool RunInstallingDialog(const std::string&, const std::function<void()>& startCopy) override {
        startCopy();
        return true;
    }
    bool AskForDisk(const install::DiskRequest&, std::string&) override { return false; }

    int messages = 0;

private:
    std::string from_, to_;
};

// Changes into dir for the life of the object (the setup and the scripts use the
// current directory) and back.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCwd() {
        std::error_code ec;
        fs::current_path(old_, ec);
    }

private:
    fs::path old_;
};

}  // namespace fuzz
