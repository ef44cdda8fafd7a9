// install's command line: the window by default, or --unattended with its answers.
#pragma once
#include <map>
#include <optional>
#include <string>

namespace install {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

extern const char kUsage[];

struct Options {
    bool version = false;  // --version: the name and version, nothing else
    bool unattended = false;
    std::optional<std::string> from, to, windowsDir;
    std::map<int, bool> optionStates;
};

// Returns false for a wrong command line, with the reason in error.
bool ParseCommandLine(int argc, char** argv, Options& out, std::string& error, bool& help);

}  // namespace install
