#include "program/script.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <span>

#include "program/check_marks.h"
#include "program/commands.h"
#include "engine/function_list.h"
#include "program/generation.h"
#include "base/number_text.h"
#include "program/program.h"
#include "program/image_buffers.h"
#include "program/bmp_file.h"
#include "program/cycle_gif.h"
#include "program/palette_file.h"
#include "program/program_palette.h"
#include "imagefile/scaled_rows.h"
#include "waves/wave_shape.h"
#include "engine/plot_pixel.h"
#include "base/closest_name.h"
#include "base/profile.h"
#include "base/replacing_file.h"
#include "program/frame_slice.h"
#include "program/script_confinement.h"
#include "program/script_file.h"

namespace pixloom {
namespace {

constexpr size_t kWordLimit = 63;  // words of one line
constexpr size_t kFunctionNameLimit = 31;

// The words of one command line; a missing one reads as empty text.
struct Words {
    std::vector<std::string_view> list;
    std::string_view line;  // the whole line
    std::string_view operator[](size_t i) const { return i < list.size() ? list[i] : std::string_view{}; }
    // Everything after the keyword, blanks at both ends removed.
    std::string_view Rest() const {
        std::string_view rest = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
        rest = rest.substr(std::min(rest.size(), rest.find(' ')));
        const size_t first = rest.find_first_not_of(' ');
        if (first == std::string_view::npos) return {};
        return rest.substr(first, rest.find_last_not_of(' ') + 1 - first);
    }
};

// A count as the numbers of scripts are read (blanks, a sign, digits up to the first
// other character), but in full: far beyond any bound it is held there, so a bound
// checked against it sees the number written.
int64_t ParseCount(std::string_view text) {
    constexpr int64_t kHeld = int64_t{1} << 40;
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min(kHeld, v * 10 + (text[i] - '0'));
    return negative ? -v : v;
}

// The start of a line, to name it in a message.
std::string LineStart(std::string_view line) {
    constexpr size_t kShown = 60;
    return line.size() <= kShown ? std::string(line) : std::string(line.substr(0, kShown)) + "...";
}

// A function's row text without its indent: "Cross Waves".
std::string_view FunctionName(int function) {
    const std::string_view row = FunctionList[static_cast<size_t>(function - 1)];
    return row.substr(std::min(row.size(), row.find_first_not_of(' ')));
}

// The names of the 27 functions, as a "/" line would give them.
std::vector<std::string_view> FunctionNames() {
    std::vector<std::string_view> names;
    for (int row = 0; row < kFunctionRows; ++row)
        if (IsFunction(row + 1)) names.push_back(FunctionName(row + 1));
    return names;
}

template <size_t N>
std::vector<std::string_view> ScriptNamesOf(const std::array<ChoiceNames, N>& choices) {
    std::vector<std::string_view> names;
    for (const ChoiceNames& c : choices)
        if (!c.script.empty()) names.push_back(c.script);
    return names;
}

// Why a script's name for a choice names none of them.
struct Unknown {
    std::string reason;
    std::string suggestion;
};

Unknown UnknownChoice(std::string_view what, std::string_view typed,
                      const std::vector<std::string_view>& names) {
    return {"unknown " + std::string(what) + " \"" + std::string(typed) + "\"", ClosestName(typed, names)};
}

// Why key and value (a parameter line, or a bump step) do nothing to the function,
// or nothing when they do.
std::optional<Unknown> KeyProblem(const Program& p, int function, std::string_view key,
                                  std::string_view value) {
    if (key.empty()) return std::nullopt;
    if (!IsFunction(function)) return Unknown{"no function is selected (a group header is)", {}};
    const FunctionModule* m = p.modules[static_cast<size_t>(function)].get();
    const ScriptNames names = m ? m->Names() : ScriptNames{};
    for (std::string_view k : names.keys)
        if (EqualsNoCase(k, key)) return std::nullopt;
    const std::string function_name(FunctionName(function));
    if (!names.modeKey.empty() && EqualsNoCase(names.modeKey, key)) {
        for (std::string_view mode : names.modes)
            if (EqualsNoCase(mode, value)) return std::nullopt;
        return Unknown{function_name + " has no mode \"" + std::string(value) + "\"",
                       ClosestName(value, names.modes)};
    }
    std::vector<std::string_view> keys = names.keys;
    if (!names.modeKey.empty()) keys.push_back(names.modeKey);
    std::string suggestion = ClosestName(key, keys);
    // A command typed without its "!".
    const std::string command = "!" + std::string(key);
    for (std::string_view keyword : ScriptKeywords())
        if (suggestion.empty() && EqualsNoCase(keyword, command)) suggestion = keyword;
    if (suggestion.empty()) suggestion = ClosestName(command, ScriptKeywords());
    return Unknown{function_name + " has no key \"" + std::string(key) + "\"", suggestion};
}

// A "/" line's name that no list row holds; the suggestion is a "/" line.
Unknown UnknownFunction(std::string_view typed) {
    const size_t first = typed.find_first_not_of(' ');
    const std::string_view name = first == std::string_view::npos
                                      ? std::string_view{}
                                      : typed.substr(first, typed.find_last_not_of(' ') + 1 - first);
    std::string suggestion = ClosestName(name, FunctionNames());
    if (!suggestion.empty()) suggestion.insert(0, "/");
    return {"no function is named \"" + std::string(name) + "\"", suggestion};
}

// A multi-bump entry's function name that no list row holds. The name is one word, so
// the suggestion is the first word of the function meant, where that finds it.
Unknown UnknownEntryFunction(std::string_view typed) {
    std::string suggestion = ClosestName(typed, FunctionNames());
    const std::string word = suggestion.substr(0, suggestion.find(' '));
    if (FindFunctionRow(word) != FindFunctionRow(suggestion))
        suggestion.clear();
    else
        suggestion = word;
    return {"no function is named \"" + std::string(typed) + "\"", suggestion};
}

// A line that cannot be carried out as written: a value cut to fit its field would
// name another file or another parameter, so the line is refused as a whole.
void RefuseLine(Program& p, std::string_view line, const std::string& why) {
    p.host.ShowMessage(why + "; the line \"" + LineStart(line) + "\" has no effect", "Error",
                       MessageButtons::Ok, MessageIcon::Information);
}

struct FieldLimit {
    size_t word;  // the argument's word (1: the first after the keyword)
    size_t limit;
    const char* what;
};

// True when every argument fits its field; otherwise the line is refused.
bool ArgumentsFit(Program& p, const Words& w, std::initializer_list<FieldLimit> fields) {
    for (const FieldLimit& f : fields) {
        if (w[f.word].size() <= f.limit) continue;
        RefuseLine(
            p, w.line,
            std::string(w[0]) + ": " + f.what + " is longer than " + std::to_string(f.limit) + " characters");
        return false;
    }
    return true;
}

// Selects a row as the script does: the current function is closed (its values are
// not stored as "last"), the row is shown selected and its function opened.
void SelectRow(Program& p, int row) {
    Panel::Batch batch(p.panel);
    CloseFunction(p, p.settings.CurrentFunction);
    p.host.FunctionRowSelected(row);
    OpenFunction(p, row + 1);
}

// A stop asked for while a long line is read (Esc, Ctrl-C): the script ends there.
bool StopRequested(Program& p) { return AbortCheck(p) || p.host.ScriptStopRequested(); }

// Switches to a multi-bump entry's function unless it is current already.
void SwitchToEntryFunction(Program& p, const MultiBumpEntry& entry) {
    const int row = FindFunctionRow(entry.function);
    if (row >= 0 && row + 1 != p.settings.CurrentFunction) SelectRow(p, row);
}

class Run {
public:
    // in: the script being read, so that a loop can tell whether anything follows it.
    explicit Run(Program& p, std::istream* in = nullptr) : p_(p), in_(in) {}

    // False after "!Exit".
    bool Line(std::string_view line);
    static std::vector<std::string_view> Keywords();

private:
    struct Keyword {
        std::string_view name;
        bool (Run::*run)(const Words&);
    };
    static const Keyword kKeywords[];

    // The line being run had no effect: it is kept and told about. False when that
    // ends a strict run.
    bool Ignore(Unknown why) {
        ScriptState& s = p_.script;
        IgnoredLine ignored{s.lineNumber, LineStart(line_), std::move(why.reason), std::move(why.suggestion)};
        if (s.observer) s.observer->LineIgnored(s, ignored);
        if (s.ignored.size() < ScriptState::kIgnoredKept) s.ignored.push_back(std::move(ignored));
        ++s.ignoredCount;
        if (!s.strict) return true;
        s.strictStopped = true;
        return false;
    }
    // A key about to be stepped by a bump or a loop, for the function that will be
    // current: told about once, before the first step.
    bool CheckKey(int function, std::string_view key, double value) {
        const std::optional<Unknown> problem = KeyProblem(p_, function, key, FormatFixed(value, 6));
        return !problem || Ignore(*problem);
    }

    bool Generate(const Words&) {
        if (!DryRun(p_.script)) GenerateRequest(p_);
        return true;
    }
    bool WaveType(const Words& w) {
        const int i = IndexOfScriptName(kWaveKindNames, w[1]);
        ChooseWaveType(p_, i >= 0 ? static_cast<int16_t>(i) : p_.settings.WaveType);
        return i >= 0 || Ignore(UnknownChoice("wave type", w[1], ScriptNamesOf(kWaveKindNames)));
    }
    bool PlotMode(const Words& w) {
        const int i = IndexOfScriptName(kPlotKindNames, w[1]);
        ChoosePlotMode(p_, i >= 0 ? static_cast<int16_t>(i) : p_.settings.PlotMode);
        return i >= 0 || Ignore(UnknownChoice("plot mode", w[1], ScriptNamesOf(kPlotKindNames)));
    }
    bool Image(const Words& w) {
        p_.settings.ImageWidth = ParseInt16(w[1]);
        p_.settings.ImageHeight = ParseInt16(w[2]);
        AllocateImage(p_, p_.settings.ImageWidth, p_.settings.ImageHeight);
        p_.host.PicturesChanged();
        return true;
    }
    bool Save(const Words& w) {
        p_.ImagePath = std::string(w[1]);
        if (MayWrite(p_, ImageFileName(p_.ImagePath, p_.imageFormat))) SaveImageFile(p_);
        return true;
    }
    bool Load(const Words& w) {
        if (DryRun(p_.script)) return true;  // the picture names no file
        p_.ImagePath = std::string(w[1]);
        LoadImageFile(p_, p_.ImagePath);
        return true;
    }
    bool Format(const Words& w) {
        if (!ParseImageFormat(w[1], p_.imageFormat))
            p_.host.ShowMessage("Unknown picture format \"" + std::string(w[1]) + "\" (BMP or PNG)", "Error",
                                MessageButtons::Ok, MessageIcon::Information);
        return true;
    }
    bool SaveCycle(const Words& w) {
        const std::string_view delay = w[3];
        if (!MayWrite(p_, std::string(w[1]))) return true;
        SaveCycleGif(p_, std::string(w[1]), ParseCount(w[2]), delay.empty() ? 4 : ParseCount(delay),
                     p_.imageScale);
        return true;
    }
    // The animation file the next loop writes its frames into too.
    bool SaveAnim(const Words& w) {
        const int64_t delay = w[2].empty() ? 4 : ParseCount(w[2]);
        if (w[1].empty()) return true;
        if (delay < 0 || delay > kMostGifDelay) {
            p_.host.ShowMessage(
                "The delay of an animation frame is 0 to 65535 hundredths of a second; the "
                "line \"" +
                    LineStart(w.line) + "\" has no effect",
                "Error", MessageButtons::Ok, MessageIcon::Information);
            return true;
        }
        if (p_.script.slice.active && !DryRun(p_.script)) {
            // Every slice would write its own part of one file over the others'.
            if (p_.script.observer)
                p_.script.observer->Note("the animation " + std::string(w[1]) +
                                         " of !SaveAnim is left to a full run: a slice (--frames) writes "
                                         "only some of the frames");
            return true;
        }
        p_.script.AnimPath = std::string(w[1]);
        p_.script.AnimDelay = static_cast<int>(delay);
        return true;
    }
    bool Scale(const Words& w) {
        const int64_t n = w[1].empty() ? 1 : ParseCount(w[1]);
        if (n < kLeastScale || n > kMostScale)
            p_.host.ShowMessage("The scale \"" + std::string(w[1]) + "\" is not 1 to 16; pictures keep " +
                                    std::to_string(p_.imageScale) + " times their size",
                                "Error", MessageButtons::Ok, MessageIcon::Information);
        else
            p_.imageScale = static_cast<int>(n);
        return true;
    }
    bool Exit(const Words&) { return false; }
    bool Reset(const Words&) {
        p_.script.FrameNumber = 1;
        p_.script.MultiBumpTable.clear();
        return true;
    }
    bool SetFrames(const Words& w) {
        p_.script.FrameCount = ParseInt16(w[1]);
        p_.script.FrameNumber = 1;
        return true;
    }
    bool SetAutoSave(const Words& w) {
        if (!ArgumentsFit(p_, w, {{1, ScriptState::kBaseLimit, "the base"}})) return true;
        p_.script.AutoSaveBase = std::string(w[1]);
        p_.script.FrameNumber = 1;
        // Created empty, or replaced by an empty list. A slice leaves the list, which it
        // replaces whole once its loop has run, as it stands: another slice's may be there.
        if (MayWrite(p_, FrameListPath(p_)) && !p_.script.slice.active)
            WriteFileAtomically(FrameListPath(p_), "");
        return true;
    }
    bool AutoSave(const Words&) {
        p_.ImagePath =
            FrameFileName(p_.script.AutoSaveBase, p_.script.FrameNumber, 3, ImageExtension(p_.imageFormat));
        const bool writes = MayWrite(p_, ImageFileName(p_.ImagePath, p_.imageFormat));
        if (!MayWrite(p_, FrameListPath(p_)) || !writes) return true;
        SaveImageFile(p_);
        WriteFileAtomically(FrameListPath(p_), p_.ImagePath + "\r\n");
        return true;
    }
    bool SetBump(const Words& w) {
        if (!ArgumentsFit(p_, w, {{1, ScriptState::kNameLimit, "the key"}})) return true;
        p_.script.BumpKey = std::string(w[1]);
        p_.script.BumpStart = ParseReal(w[2]);
        p_.script.BumpStep = ParseReal(w[3]);
        return true;
    }
    bool MultiSetBump(const Words& w) {
        std::vector<MultiBumpEntry>& table = p_.script.MultiBumpTable;
        if (table.size() >= ScriptState::kMultiBumpLimit) {
            p_.host.ShowMessage("The multi-bump table is full (" +
                                    std::to_string(ScriptState::kMultiBumpLimit) + " entries): \"" +
                                    std::string(w.line) + "\" was not added",
                                "Error", MessageButtons::Ok, MessageIcon::Information);
            return true;
        }
        if (!ArgumentsFit(
                p_, w,
                {{1, ScriptState::kNameLimit, "the function name"}, {2, ScriptState::kNameLimit, "the key"}}))
            return true;
        table.push_back(
            {std::string(w[1]), std::string(w[2]), ParseReal(w[3]), ParseReal(w[4]), ParseReal(w[5])});
        // The entry is kept: its key then goes to the function current in the loop.
        if (FindFunctionRow(w[1]) < 0) return Ignore(UnknownEntryFunction(w[1]));
        return true;
    }
    // After a frame of a loop: the loop ends when the frame's generation was stopped or
    // a stop is waiting now. A frame that generates nothing has no other check, and a
    // stop asked for while a frame was saved would otherwise cut the next one short.
    bool StopAfterFrame(bool generationStopped) {
        const bool stop = generationStopped || AbortCheck(p_) || p_.host.ScriptStopRequested() ||
                          p_.script.confinement.refused;
        if (stop) p_.settings.AbortRequested = true;
        return stop;
    }

    // Ends a frame of a loop; false when the loop is over. A frame that could not be
    // saved clears saved, which ends the script.
    bool EndLoopFrame(FrameList& list, FrameAction action, bool stopped, bool& saved) {
        if (!list.EndFrame(action)) {
            saved = false;
            return false;
        }
        return !StopAfterFrame(stopped);
    }
    bool CloseLoop(FrameList& list, bool saved) {
        list.Close();
        if (p_.script.observer) p_.script.observer->LoopEnded();
        return saved;
    }

    bool MultiAnimLoop(const Words&) {
        ScriptState& s = p_.script;
        {
            int function = p_.settings.CurrentFunction;
            for (const MultiBumpEntry& e : s.MultiBumpTable) {
                if (const int row = FindFunctionRow(e.function); row >= 0) function = row + 1;
                if (!EqualsNoCase(e.key, "GENERATE") && !CheckKey(function, e.key, e.start)) return false;
            }
        }
        FrameList list(p_);
        for (const MultiBumpEntry& e : s.MultiBumpTable) {
            SwitchToEntryFunction(p_, e);
            ApplyBump(p_, e.key, e.start);
        }
        s.FrameNumber = 1;
        // The function each GENERATE entry runs: its own, or the one current before it.
        std::vector<int> generating;
        int current = p_.settings.CurrentFunction;
        for (const MultiBumpEntry& e : s.MultiBumpTable) {
            if (const int row = FindFunctionRow(e.function); row >= 0) current = row + 1;
            if (EqualsNoCase(e.key, "GENERATE")) generating.push_back(current);
        }
        const LoopPlan plan(p_, "!MultiAnimLoop", generating, MoreToRun());
        bool saved = true;  // false: a frame could not be saved, which ends the script
        for (int r = 0; r < s.FrameCount; ++r) {
            const FrameAction action = plan.Action(r + 1);
            if (action == FrameAction::Skip) break;
            if (s.observer) s.observer->FrameStarted(r + 1, s.FrameCount);
            // A frame may generate more than once; a stop in one of them holds for the
            // frame (a later generation would clear it) and skips the generations left.
            bool stopped = false;
            for (MultiBumpEntry& e : s.MultiBumpTable) {
                SwitchToEntryFunction(p_, e);
                if (EqualsNoCase(e.key, "GENERATE")) {
                    if (stopped) continue;
                    GenerateFrame(p_, action);
                    stopped = p_.settings.AbortRequested || p_.host.ScriptStopRequested();
                } else {
                    ApplyBump(p_, e.key, static_cast<double>(r) * e.step + e.start);
                    e.step = e.step * e.factor;
                }
            }
            if (!EndLoopFrame(list, action, stopped, saved)) break;
        }
        return CloseLoop(list, saved);
    }
    bool Bump(const Words&) {
        ScriptState& s = p_.script;
        const double value = s.FrameNumber * s.BumpStep + s.BumpStart;
        if (!CheckKey(p_.settings.CurrentFunction, s.BumpKey, value)) return false;
        ApplyBump(p_, s.BumpKey, value);
        s.FrameNumber = static_cast<int16_t>(s.FrameNumber + 1);
        return true;
    }
    bool AnimLoop(const Words&) {
        ScriptState& s = p_.script;
        if (!CheckKey(p_.settings.CurrentFunction, s.BumpKey, s.BumpStart)) return false;
        FrameList list(p_);
        ApplyBump(p_, s.BumpKey, s.BumpStart);
        s.FrameNumber = 1;
        const LoopPlan plan(p_, "!AnimLoop", {p_.settings.CurrentFunction}, MoreToRun());
        bool saved = true;  // false: a frame could not be saved, which ends the script
        for (int r = 0; r < s.FrameCount; ++r) {
            const FrameAction action = plan.Action(r + 1);
            if (action == FrameAction::Skip) break;
            if (s.observer) s.observer->FrameStarted(r + 1, s.FrameCount);
            ApplyBump(p_, s.BumpKey, static_cast<double>(r) * s.BumpStep + s.BumpStart);
            GenerateFrame(p_, action);
            const bool stopped = p_.settings.AbortRequested || p_.host.ScriptStopRequested();
            if (!EndLoopFrame(list, action, stopped, saved)) break;
        }
        return CloseLoop(list, saved);
    }

    // Extensions: what a user otherwise does with the menus and dialogs.
    bool Palette(const Words& w) {
        const int type = IndexOfScriptName(kPaletteKindNames, w[1]);
        if (type < 0) return Ignore(UnknownChoice("palette", w[1], ScriptNamesOf(kPaletteKindNames)));
        if (!w[2].empty()) p_.settings.PaletteSeed = ParseInt16(w[2]);
        p_.settings.PaletteType = static_cast<int16_t>(type);
        BuildPalette(p_);
        UpdateCheckMarks(p_);
        return true;
    }
    bool NoiseWaveSeed(const Words& w) {
        p_.settings.NoiseWaveSeed = ParseInt16(w[1]);
        return true;
    }
    bool LoadPalette(const Words& w) {
        if (DryRun(p_.script)) return true;  // the colours name no file
        p_.PalettePath = std::string(w[1]);
        p_.settings.PaletteType = Setting(PaletteKind::Custom);
        LoadPaletteFile(p_, p_.PalettePath);
        UpdateCheckMarks(p_);
        return true;
    }
    bool SavePalette(const Words& w) {
        p_.PalettePath = std::string(w[1]);
        if (MayWrite(p_, p_.PalettePath)) SavePaletteFile(p_, p_.PalettePath);
        return true;
    }
    bool SaveSet(const Words& w) {
        if (DryRun(p_.script)) return true;  // the settings file is left as it is
        if (FunctionModule* m = CurrentWithSets()) m->SaveSet(p_, w.Rest());
        return true;
    }
    bool LoadSet(const Words& w) {
        if (FunctionModule* m = CurrentWithSets()) m->LoadSet(p_, w.Rest());
        return true;
    }

    // Whether a line after this one does anything: the state a loop leaves is then
    // needed. Without the script's text at hand, it is.
    bool MoreToRun() {
        if (in_ == nullptr) return true;
        const std::istream::pos_type here = in_->tellg();
        if (here == std::istream::pos_type(-1)) return true;
        bool more = false;
        std::string line;
        bool cut = false;
        while (ReadScriptLine(*in_, line, cut, [this] { return StopRequested(p_); })) {
            line = line.substr(0, line.find('\0'));
            if (line.empty() || line.front() == '#') continue;
            const std::vector<std::string_view> words = SplitWords(line);
            if (words.empty()) continue;
            more = !EqualsNoCase(words[0], "!Exit");
            break;
        }
        in_->clear();
        in_->seekg(here);
        return more;
    }

    FunctionModule* CurrentWithSets() const {
        FunctionModule* m = IsFunction(p_.settings.CurrentFunction) ? p_.Current() : nullptr;
        return m && m->Section() ? m : nullptr;
    }

    Program& p_;
    std::istream* in_;
    std::string_view line_;  // the line being run
};

// Compared with the first word without regard to case, in this order.
const Run::Keyword Run::kKeywords[] = {
    {"!Generate", &Run::Generate},
    {"!Wave_Type", &Run::WaveType},
    {"!Plot_Mode", &Run::PlotMode},
    {"!Image", &Run::Image},
    {"!Save", &Run::Save},
    {"!Load", &Run::Load},
    {"!Exit", &Run::Exit},
    {"!Reset", &Run::Reset},
    {"!SetFrames", &Run::SetFrames},
    {"!SetAutoSave", &Run::SetAutoSave},
    {"!AutoSave", &Run::AutoSave},
    {"!SetBump", &Run::SetBump},
    {"!MultiSetBump", &Run::MultiSetBump},
    {"!MultiAnimLoop", &Run::MultiAnimLoop},
    {"!Bump", &Run::Bump},
    {"!AnimLoop", &Run::AnimLoop},
    // Extensions.
    {"!Palette", &Run::Palette},
    {"!Noise_Wave_Seed", &Run::NoiseWaveSeed},
    {"!LoadPalette", &Run::LoadPalette},
    {"!SavePalette", &Run::SavePalette},
    {"!SaveSet", &Run::SaveSet},
    {"!LoadSet", &Run::LoadSet},
    {"!Format", &Run::Format},
    {"!SaveCycle", &Run::SaveCycle},
    {"!Scale", &Run::Scale},
    {"!SaveAnim", &Run::SaveAnim},
};

bool Run::Line(std::string_view line) {
    // A NUL byte ends the line's text; kept, it would cut a file name short where the
    // name is opened, and ".BMP" or ".txt" would be lost.
    line = line.substr(0, line.find('\0'));
    line_ = line;
    if (line.empty() || line.front() == '#') return true;
    if (line.front() == '/') {
        const std::string_view name = line.substr(1, kFunctionNameLimit);
        const int row = FindFunctionRow(name);
        if (row < 0) return Ignore(UnknownFunction(name));
        SelectRow(p_, row);
        AbortCheck(p_);
        return true;
    }
    if (line.front() == '!') {
        // A stop asked for before the command starts ends the script here; carried
        // out, a generation would clear it and run on.
        if (AbortCheck(p_)) return true;
        const Words w{SplitWords(line), line};
        for (const Keyword& k : kKeywords)
            if (EqualsNoCase(k.name, w[0])) return (this->*k.run)(w);
        return Ignore({"unknown command", ClosestName(w[0], ScriptKeywords())});
    }
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) return true;
    const std::string_view value = words.size() > 1 ? words[1] : std::string_view{};
    const std::optional<Unknown> problem = KeyProblem(p_, p_.settings.CurrentFunction, words[0], value);
    ApplyParameter(p_, words[0], value);
    return !problem || Ignore(*problem);
}

std::vector<std::string_view> Run::Keywords() {
    std::vector<std::string_view> names;
    for (const Keyword& k : kKeywords) names.push_back(k.name);
    return names;
}

}  // namespace

std::vector<std::string_view> ScriptKeywords() { return Run::Keywords(); }

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (words.size() < kWordLimit) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        const size_t end = std::min(line.size(), line.find(' ', i));
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

int FindFunctionRow(std::string_view name) {
    const std::string wanted = ToUpperAscii(name.substr(0, kFunctionNameLimit));
    for (int row = 0; row < kFunctionRows; ++row)
        if (ToUpperAscii(FunctionList[static_cast<size_t>(row)]).find(wanted) != std::string::npos)
            return row;
    return -1;
}

void ApplyParameter(Program& p, std::string_view key, std::string_view value) {
    if (key.empty() || !IsFunction(p.settings.CurrentFunction)) return;
    if (FunctionModule* m = p.Current()) m->SetByKey(p, key, value);
}

void ApplyBump(Program& p, std::string_view key, double value) {
    const std::string text = std::string(key) + " " + FormatFixed(value, 6);
    const std::vector<std::string_view> words = SplitWords(text);
    if (words.empty()) return;
    ApplyParameter(p, words[0], words.size() > 1 ? words[1] : std::string_view{});
}

std::string FrameFileName(std::string_view base, int frame, int digits, std::string_view extension) {
    std::string number = std::to_string(frame < 0 ? -static_cast<long>(frame) : frame);
    const int room = digits - (frame < 0 ? 1 : 0);
    if (static_cast<int>(number.size()) < room)
        number.insert(0, static_cast<size_t>(room) - number.size(), '0');
    return std::string(base) + (frame < 0 ? "-" : "") + number + std::string(extension);
}

bool RunScriptLine(Program& p, std::string_view line) { return Run(p).Line(line); }

namespace {

// Runs the script read from in; name is how messages name it, confinedBy the path whose
// folder the script's writes may be confined to.
void RunOpenScript(Program& p, std::istream& in, std::string_view name, const std::string& confinedBy) {
    ScriptState& s = p.script;
    s.ScriptRunning = true;
    s.confinement.folder = ConfinementFolder(confinedBy);
    s.confinement.allowed.clear();
    s.confinement.refused = false;
    s.MultiBumpTable.clear();
    s.ignored.clear();
    s.ignoredCount = 0;
    s.strictStopped = false;
    s.name = std::string(name);
    s.lineNumber = 0;
    // A stop left over from an earlier generation is not this script's.
    p.settings.AbortRequested = false;
    // Editors that mark a file as UTF-8 put EF BB BF before its first line.
    static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
    std::streambuf* buf = in.rdbuf();
    for (size_t i = 0; i < 3 && buf->sgetc() == static_cast<unsigned char>(kByteOrderMark[i]); ++i)
        buf->sbumpc();
    Run run(p, &in);
    std::string line;
    bool cut = false;
    while (ReadScriptLine(in, line, cut, [&p] { return StopRequested(p); })) {
        ++s.lineNumber;
        // Cut, the line would name another file or carry another value; a comment,
        // or a line that a NUL byte ends early, loses nothing.
        if (cut && !line.empty() && line.front() != '#' && line.find('\0') == std::string::npos) {
            RefuseLine(p, line,
                       "The line is longer than " + std::to_string(kScriptLineLimit) + " characters");
        } else if (!run.Line(line)) {
            break;
        }
        if (p.settings.AbortRequested || p.host.ScriptStopRequested() || s.confinement.refused) break;
    }
    s.ScriptRunning = false;
}

}  // namespace

// Memory that cannot be had ends the script with a message, never the program.
bool RunScript(Program& p, const std::string& path) try {
    // Standard input, asked for as "-", may be a pipe or a terminal.
    if (path == "-") {
        RunOpenScript(p, std::cin, "(standard input)", "./-");
        return true;
    }
    std::ifstream in;
    const std::string problem = ScriptFileProblem(path, false);
    int reason = 0;
    if (problem.empty()) {
        errno = 0;
        in.open(path, std::ios::binary);
        reason = errno;
    }
    if (!in.is_open()) {
        const std::string text = "Can't open the script file \"" + path + "\" for input";
        if (!problem.empty())
            p.host.ShowMessage(text + ": " + problem, "Error", MessageButtons::Ok, MessageIcon::Information);
        else
            p.host.ShowFileError(text, "Error", MessageIcon::Information, reason);
        return false;
    }
    RunOpenScript(p, in, path, path);
    return true;
} catch (const std::bad_alloc&) {
    p.script.ScriptRunning = false;
    p.host.ShowMessage("Not enough memory: the script \"" + path + "\" was stopped", "Error",
                       MessageButtons::Ok, MessageIcon::None);
    return true;
}

std::string DescribeIgnoredLine(std::string_view script, const IgnoredLine& line, bool error) {
    std::string text = std::string(script) + ":" + std::to_string(line.number) +
                       (error ? ": error" : ": warning") + ": ignored \"" + line.text + "\": " + line.reason;
    if (!line.suggestion.empty()) text += "; did you mean `" + line.suggestion + "`?";
    return text;
}

void ShowIgnoredLines(Program& p) {
    const std::vector<IgnoredLine>& ignored = p.script.ignored;
    const size_t count = p.script.ignoredCount;
    if (count == 0) return;
    constexpr size_t kShown = 20;
    std::string text = count == 1 ? std::string("The script ignored one line:\n")
                                  : "The script ignored " + std::to_string(count) + " lines:\n";
    for (size_t i = 0; i < ignored.size() && i < kShown; ++i) {
        const IgnoredLine& l = ignored[i];
        text += "\nLine " + std::to_string(l.number) + ": \"" + l.text + "\": " + l.reason;
        if (!l.suggestion.empty()) text += "; did you mean `" + l.suggestion + "`?";
    }
    if (count > kShown) text += "\n... and " + std::to_string(count - kShown) + " more";
    p.host.ShowMessage(text, "Script", MessageButtons::Ok, MessageIcon::Warning);
}

}  // namespace pixloom
