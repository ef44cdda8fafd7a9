/*
 * Turns argv into an Options by way of one table. ParseCommandLine finds the row an argument
 * matches, gets the value if that row has one, and hands it to the row's take function, which
 * checks it and stores the setting or returns the reason it is refused. The first reason ends the
 * parse, so after a false return out may hold the settings that came before it. Usage and help are
 * separate texts: a new row shows up in them only when its lines are added there too.
 */
#include "batch/command_line.h"

#include <cstring>
#include <string_view>

#include "program/frame_slice.h"
#include "imagefile/image_format.h"
#include "imagefile/scaled_rows.h"

namespace pixloom::batch {
namespace {

// What an option does with its value (or, for one without a value, with nothing):
// empty when it is fine, otherwise what is wrong.
using Take = std::string (*)(Options& o, const std::string& value);

// A nullptr value means the option takes none, so --quiet=1 matches no row and is an unknown
// option. Otherwise the text finishes the message for a missing value, as in "--frames needs
// FIRST-LAST", and must read well there.
struct OptionRow {
    const char* name;       // "--format"
    const char* shortName;  // "-C", or nullptr
    const char* value;      // the value's name in messages ("bmp or png"); nullptr: none
    Take take;
};

// An option without a value that turns one setting on.
template <bool Options::*kSetting>
std::string Switch(Options& o, const std::string&) {
    o.*kSetting = true;
    return std::string();
}

const OptionRow kOptions[] = {
    {"--help", "-h", nullptr,
     [](Options& o, const std::string&) {
         o.action = Options::Action::Help;
         return std::string();
     }},
    {"--version", "-V", nullptr,
     [](Options& o, const std::string&) {
         // --help outranks --version in either order: its row sets the action unconditionally,
         // while this one replaces only Run.
         if (o.action == Options::Action::Run) o.action = Options::Action::Version;
         return std::string();
     }},
    {"--format", nullptr, "bmp or png",
     [](Options& o, const std::string& v) {
         // f only checks that the name parses; the text is what Options keeps, and main parses it
         // again for the run.
         ImageFormat f;
         if (!ParseImageFormat(v, f)) return "unknown format \"" + v + "\" (bmp or png)";
         o.format = v;
         return std::string();
     }},
    {"--scale", nullptr, "a number 1 to 16",
     [](Options& o, const std::string& v) {
         // The digits are checked first because std::stoi throws on text such as "x" and would
         // read "4x" as 4; two digits at most cannot overflow an int. So "07" gives 7, while "",
         // "-1" and "007" become 0 and fall outside the 1 to 16 the message names.
         const bool digits =
             !v.empty() && v.size() <= 2 && v.find_first_not_of("0123456789") == std::string::npos;
         const int n = digits ? std::stoi(v) : 0;
         if (n < kLeastScale || n > kMostScale) return std::string("--scale needs a number 1 to 16");
         o.scale = n;
         return std::string();
     }},
    {"--frames", nullptr, "FIRST-LAST",
     [](Options& o, const std::string& v) {
         std::string error;
         if (!ParseFrameRange(v, o.first, o.last, error)) return "--frames: " + error;
         o.frames = v;
         o.framesGiven = true;
         return std::string();
     }},
    {"--dry-run", nullptr, nullptr, Switch<&Options::dryRun>},
    {"--strict", nullptr, nullptr, Switch<&Options::strict>},
    {"--quiet", "-q", nullptr, Switch<&Options::quiet>},
    {"--confine", nullptr, nullptr, Switch<&Options::confine>},
    {"--directory", "-C", "a directory",
     [](Options& o, const std::string& v) {
         // main takes an empty directory to mean that no -C was given, so an empty value is
         // refused here rather than dropped unnoticed.
         if (v.empty()) return std::string("--directory needs a directory");
         o.directory = v;
         return std::string();
     }},
};

}  // namespace

const char kUsage[] =
    "usage: pixloom-batch [--format bmp|png] [--scale N] [--frames FIRST-LAST] [--dry-run] [--confine] "
    "SCRIPT\n"
    "       pixloom-batch [--strict] [--quiet] [-C DIR] SCRIPT|-\n"
    "       pixloom-batch --help | --version\n";

// The exit statuses at the end must stay in step with what main returns; the last two are 128 plus
// the signal number, 128 + 2 = 130 for SIGINT and 128 + 15 = 143 for SIGTERM.
const char kHelp[] =
    "usage: pixloom-batch [--format bmp|png] [--scale N] [--frames FIRST-LAST] [--dry-run] [--confine] "
    "SCRIPT\n"
    "       pixloom-batch [--strict] [--quiet] [-C DIR] SCRIPT|-\n"
    "       pixloom-batch --help | --version\n"
    "\n"
    "Runs a Pixloom script (.pxs) without any window, as the desktop program's\n"
    "\"Run Script...\" would: the same functions, parameters, parameter sets and\n"
    "pictures. \"!Generate\" makes the full image; \"!Save\", \"!AutoSave\" and the\n"
    "animation loops write BMP files (the file name, not its folders, in upper\n"
    "case, \".BMP\" added when missing: out/frame gives out/FRAME.BMP). SCRIPT \"-\"\n"
    "reads the script from standard input.\n"
    "\n"
    "A line that names nothing known (a command, a function, a key of the current\n"
    "function, a wave type, plot mode or palette) is ignored, as in the window, and\n"
    "told about on stderr with its file and line number and the name it probably\n"
    "meant. --strict makes the first such line an error: the script ends there\n"
    "(exit status 1). --quiet (-q) shows neither these warnings nor the progress\n"
    "and the notes of a slice; errors are still shown.\n"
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
    "Paths in the script are relative to the current directory; -C DIR\n"
    "(--directory DIR) runs as if started in DIR, SCRIPT included. Settings and\n"
    "parameter sets are kept in $XDG_CONFIG_HOME/pixloom/pixloom.ini (by default\n"
    "~/.config/pixloom/pixloom.ini), shared with the desktop program.\n"
    "\n"
    "Messages are written to stderr as \"Caption: text\", followed by the system's\n"
    "reason where a file cannot be opened or written; questions take their default\n"
    "answer. On a terminal, stderr also shows the frame of a loop and the rows of a\n"
    "long generation. A picture of an animation loop that cannot be saved ends the\n"
    "script.\n"
    "\n"
    "Ctrl-C acts as Esc: the generation under way stops and the script ends after\n"
    "the line or loop frame in progress (that frame is still saved and listed).\n"
    "A second Ctrl-C ends the program at once. SIGTERM is taken as Ctrl-C is.\n"
    "\n"
    "Exit status:\n"
    "  0    the script ran and no error message was shown\n"
    "  1    an error message was shown, or --strict met a line it ignores\n"
    "  2    the script cannot be opened (or is no plain file), the command line\n"
    "       is wrong, or the --frames slice cannot be rendered (nothing written)\n"
    "  130  stopped with Ctrl-C\n"
    "  143  stopped with SIGTERM\n";

// The parse goes on after --help or --version, so "--help --bogus" is still an error.
bool ParseCommandLine(int argc, char** argv, Options& out, std::string& error) {
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (options && a == "--") {
            // After "--" a leading dash no longer marks an option, so "-- -a.pxs" runs a script
            // called -a.pxs.
            options = false;
            continue;
        }
        // A lone "-" is a script name, standard input. The empty test comes before a[0], which an
        // empty view does not have; an empty argument is stored as an empty script, which counts
        // as none given below.
        if (!options || a == "-" || a.empty() || a[0] != '-') {
            if (!out.script.empty()) {
                error = "a second script '" + std::string(a) + "' (one script at a time)";
                return false;
            }
            out.script = a;
            continue;
        }
        const OptionRow* row = nullptr;
        std::string value;
        bool valueGiven = false;  // "--name=value" or "-Cvalue"
        for (const OptionRow& o : kOptions) {
            const std::string_view name = o.name;
            // Names must match in full: there are no abbreviations, and short switches do not
            // combine, so -qh is unknown.
            if (a == name || (o.shortName && a == o.shortName)) {
                row = &o;
            } else if (o.value && a.size() > name.size() && a.substr(0, name.size()) == name &&
                       a[name.size()] == '=') {
                row = &o;
                // For "--scale=4" the name has 7 characters, a[7] is the '=' and the value starts
                // at 8. "--scale=" gives an empty value that still counts as given, so the next
                // argument is not taken for it.
                value = a.substr(name.size() + 1);
                valueGiven = true;
            } else if (o.value && o.shortName && a.size() > 2 && a.substr(0, 2) == o.shortName) {
                row = &o;
                // All that follows the two characters is the value: -Cout names out, and -C=out
                // names "=out".
                value = a.substr(2);
                valueGiven = true;
            }
            if (row) break;
        }
        if (!row) {
            error = "unknown option '" + std::string(a) + "'";
            return false;
        }
        if (row->value && !valueGiven) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs " + row->value;
                return false;
            }
            // The next argument is taken whatever it looks like, so "--format --quiet" offers
            // --quiet as the format; the extra step of i keeps it from being read again as an
            // option.
            value = argv[++i];
        }
        error = row->take(out, value);
        if (!error.empty()) return false;
    }
    // Checked after the loop, since the script may stand before or after the options; --help and
    // --version need none.
    if (out.action == Options::Action::Run && out.script.empty()) {
        error = "no script named";
        return false;
    }
    return true;
}

}  // namespace pixloom::batch
