// pixloom-batch's command line: one table of options, each a row with its names, its
// value and what it sets.
#pragma once
#include <string>
#include <vector>

namespace pixloom::batch {

struct Options {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::string script;  // "-": standard input
    std::string format = "bmp";
    int scale = 1;       // --scale: each picture written this many times larger
    std::string frames;  // the --frames text, when given
    bool framesGiven = false;
    int first = 1, last = 0;
    bool dryRun = false;
    bool strict = false;
    bool quiet = false;
    bool confine = false;   // the script's writes stay in its folder
    std::string directory;  // -C: run as if started there
};

// Reads argv into out; false with the reason in error (the command line is wrong).
bool ParseCommandLine(int argc, char** argv, Options& out, std::string& error);

// The usage lines, and the whole help text.
extern const char kUsage[];
extern const char kHelp[];

}  // namespace pixloom::batch
