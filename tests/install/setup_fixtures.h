// Helpers for the setup program's tests: temporary folders, scrambled scripts, COMB
// containers, files compressed by mscompress, and a SetupHost that records and answers.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "install/core/setup.h"
#include "install/core/setup_host.h"

namespace setup_test {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "install-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

// The stored form of a script: start value k, then byte j XOR ((k + j) mod 256).
inline std::string Scramble(const std::string& plain, uint16_t k) {
    std::string out;
    out += static_cast<char>(k & 0xFF);
    out += static_cast<char>(k >> 8);
    for (size_t j = 0; j < plain.size(); ++j)
        out += static_cast<char>(static_cast<uint8_t>(plain[j]) ^ ((k + j) & 0xFF));
    return out;
}

struct CombPart {
    std::string name;  // written into the 12-byte field, cut at 12
    std::string bytes;
};

inline std::string Comb(const std::vector<CombPart>& parts, std::optional<int16_t> count = {}) {
    auto le16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    auto le32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    std::string out = "COMB" + le16(static_cast<uint16_t>(count.value_or(int16_t(parts.size()))));
    for (const CombPart& p : parts) {
        std::string name = p.name.substr(0, 12);
        name.resize(12, '\0');
        out += name + le32(static_cast<uint32_t>(p.bytes.size())) + p.bytes;
    }
    return out;
}

inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Compresses plain bytes to the SZDD format with Debian's mscompress; empty when the
// tool is missing (callers skip). mscompress itself writes wrong data for inputs of 1 to
// 15 bytes (its own msexpand gets them back wrong too), so fixtures are empty or longer.
inline std::optional<std::string> Compressed(const std::string& plain) {
    EXPECT_TRUE(plain.empty() || plain.size() >= 16) << "mscompress garbles inputs under 16 bytes";
    const std::string tool = FindProgram("mscompress");
    if (tool.empty()) return std::nullopt;
    TempDir work;
    WriteFile(work / "DATA.BIN", plain);
    const std::string command = "cd '" + work.path() + "' && '" + tool + "' DATA.BIN >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !Exists(work / "DATA.BIN_")) return std::nullopt;
    return ReadFile(work / "DATA.BIN_");
}

#define REQUIRE_MSCOMPRESS(var, plain)                                                                   \
    const std::optional<std::string> var##_opt = ::setup_test::Compressed(plain);                        \
    if (!var##_opt) GTEST_SKIP() << "Debian's mscompress is not installed (apt-get install mscompress)"; \
    const std::string& var = *var##_opt

// Bytes that compress well and span several 8192-byte blocks.
inline std::string Pattern(size_t size) {
    std::string s;
    for (size_t i = 0; i < size; ++i) s += static_cast<char>("Pixloom setup test "[i % 19] + (i / 977) % 3);
    return s;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The steps change the current directory, as the setup does; tests put it back.
class ScopedCwd {
public:
    ScopedCwd() : old_(fs::current_path()) {}
    ~ScopedCwd() {
        std::error_code ec;
        fs::current_path(old_, ec);
    }

private:
    fs::path old_;
};

// Records everything and answers from what the test set up.
class RecordingHost : public install::SetupHost {
public:
    struct Shown {
        install::MessageId id;
        std::string caption, text;
        install::MessageIcon icon;
        bool okayCancel, systemModal;
    };
    std::vector<Shown> messages;
    std::map<install::MessageId, bool> answers;  // default: Okay

    // Paths dialog: each attempt is one "Continue"; after the last, Quit.
    std::vector<std::pair<std::string, std::string>> pathAttempts;
    bool pathsFail = false;
    std::string shownFrom, shownTo;

    std::vector<int> optionClicks;  // check boxes clicked, in order
    install::DialogOutcome optionsOutcome = install::DialogOutcome::Continue;
    std::string optionsCaption;

    std::optional<install::ScreenFacts> screen;
    std::vector<std::string> notices;

    std::deque<std::string> diskAnswers;  // typed into the Disk Request dialog, in order
    bool canAskForDisk = true;
    std::vector<install::DiskRequest> diskRequests;

    std::vector<install::BarDrawing> bars;
    int clears = 0;
    std::vector<std::pair<std::string, std::string>> copyPaths;
    int pumps = 0;
    int quitAtPump = -1;  // the pump (from 1) at which the user clicks Quit
    std::vector<std::string> commands;

    bool ShowMessage(const install::SetupMessage& m) override {
        messages.push_back({m.id, m.caption, m.text, m.icon, m.okayCancel, m.systemModal});
        auto it = answers.find(m.id);
        return it == answers.end() ? true : it->second;
    }
    void Notice(std::string_view text) override { notices.emplace_back(text); }

    install::DialogOutcome RunPathsDialog(install::PathsDialog& d) override {
        if (pathsFail) return install::DialogOutcome::Failed;
        shownFrom = d.from;
        shownTo = d.to;
        for (const auto& [from, to] : pathAttempts)
            if (d.onContinue(from, to)) return install::DialogOutcome::Continue;
        return install::DialogOutcome::Stop;
    }
    install::DialogOutcome RunOptionsDialog(const install::OptionsDialog& d,
                                            std::vector<uint8_t>& flags) override {
        optionsCaption = d.caption;
        for (int i : optionClicks) flags[static_cast<size_t>(i)] = 1 - flags[static_cast<size_t>(i)];
        return optionsOutcome;
    }
    std::optional<install::ScreenFacts> Screen() override { return screen; }
    bool RunInstallingDialog(const std::string&, const std::function<void()>& start) override {
        start();
        return true;
    }
    void ShowCopyPaths(std::string_view s, std::string_view d) override { copyPaths.emplace_back(s, d); }
    void ClearProgress() override { ++clears; }
    void DrawBar(const install::BarDrawing& d) override { bars.push_back(d); }
    bool PumpMessages() override { return ++pumps == quitAtPump; }
    bool AskForDisk(const install::DiskRequest& r, std::string& dir) override {
        diskRequests.push_back(r);
        if (!canAskForDisk) return false;
        if (!diskAnswers.empty()) {
            dir = diskAnswers.front();
            diskAnswers.pop_front();
        }
        return true;
    }
    void ProgmanCommandSent(std::string_view c) override { commands.emplace_back(c); }

    std::vector<install::MessageId> Ids() const {
        std::vector<install::MessageId> ids;
        for (const Shown& m : messages) ids.push_back(m.id);
        return ids;
    }
    std::vector<install::BarDrawing> Bars(install::ProgressBar which) const {
        std::vector<install::BarDrawing> out;
        for (const auto& b : bars)
            if (b.bar == which) out.push_back(b);
        return out;
    }
};

}  // namespace setup_test
