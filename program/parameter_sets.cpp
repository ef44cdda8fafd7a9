/*
 * Saves and loads a function's named parameter sets through questions put to the host. The
 * registered names are read from the settings file again for each question, and the answer goes to
 * the module's SaveSet or LoadSet. Whether or not a set was chosen, a palette file is then offered
 * when the palette type is Custom.
 */
#include "program/parameter_sets.h"

#include "engine/function_list.h"
#include "program/program.h"
#include "program/palette_file.h"
#include "base/profile.h"

namespace pixloom {
namespace {

constexpr size_t kSaveNameLimit = 29;  // the Save question's name field

// Null for a group header, an absent module or one without a section; callers then skip the set
// question.
FunctionModule* ModuleWithSets(Program& p, int n) {
    FunctionModule* m = IsFunction(n) ? p.Module(n) : nullptr;
    return m && m->Section() ? m : nullptr;
}

FileQuestion PaletteQuestion(const Program& p, const char* title) {
    return {title, {"Palette Files"}, {"*.pal"}, p.PalettePath};
}

}  // namespace

std::vector<std::string> RegisteredSetNames(Program& p, std::string_view section) {
    const Profile profile = Profile::Load(p.SettingsFile());
    const int count = profile.ReadInt(section, "count", 0);
    const std::string names = profile.ReadString(section, "names");
    std::vector<std::string> out;
    if (names.empty()) return out;
    size_t start = 0;
    // With count 3, "a,b" gives a and b, as the missing comma ends the loop early. A count of zero
    // or less gives no names, and "a,,b" keeps the empty one.
    while (static_cast<int>(out.size()) < count) {
        const size_t comma = names.find(',', start);
        out.push_back(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::optional<std::string> AskSetToSave(Program& p, std::string_view section) {
    std::optional<std::string> name = p.host.AskSetToSave(RegisteredSetNames(p, section));
    if (name && name->size() > kSaveNameLimit) name->resize(kSaveNameLimit);
    return name;
}

std::optional<std::string> AskSetToLoad(Program& p, std::string_view section) {
    const std::vector<std::string> names = RegisteredSetNames(p, section);
    if (names.empty()) return std::nullopt;
    return p.host.AskSetToLoad(names);
}

void SaveParameters(Program& p, int n) {
    if (FunctionModule* m = ModuleWithSets(p, n))
        if (const std::optional<std::string> name = AskSetToSave(p, m->Section())) m->SaveSet(p, *name);
    if (p.settings.PaletteType == Setting(PaletteKind::Custom)) {
        if (std::optional<std::string> path = p.host.AskSaveFile(PaletteQuestion(p, "Save Custom Palette"))) {
            // Kept even when the save fails or overwriting is declined, so the next palette
            // question starts from this path.
            p.PalettePath = *path;
            SavePaletteFile(p, p.PalettePath);
        }
    }
}

void LoadParameters(Program& p, int n) {
    if (FunctionModule* m = ModuleWithSets(p, n))
        if (const std::optional<std::string> name = AskSetToLoad(p, m->Section())) m->LoadSet(p, *name);
    if (p.settings.PaletteType == Setting(PaletteKind::Custom)) {
        if (std::optional<std::string> path = p.host.AskOpenFile(PaletteQuestion(p, "Load Custom Palette"))) {
            p.PalettePath = *path;
            LoadPaletteFile(p, p.PalettePath);
        }
    }
}

}  // namespace pixloom
