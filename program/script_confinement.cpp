/*
 * Decides whether a running script may write to a given path. The script's folder and each target
 * both go through Resolved, so Below compares two paths of the same form. The verdicts persist in
 * p.script.confinement: folders the user approves collect in allowed, and refused stays set once a
 * write has been turned down.
 */
#include "program/script_confinement.h"

#include <algorithm>
#include <filesystem>

#include "program/program.h"

namespace pixloom {
namespace {

namespace fs = std::filesystem;

// path absolute, with `..` and every link that exists resolved (a link in the last
// place too: the writers write through it).
fs::path Resolved(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = fs::path(path);
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : resolved;
}

// Compares whole path components, not characters: against /a/b, the file /a/bc/x gives ../bc/x and
// is outside, while /a/b/c/x gives c/x and is inside. The folder itself gives "." and does not
// count as below.
bool Below(const fs::path& file, const fs::path& folder) {
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

std::string ConfinementFolder(const std::string& scriptPath) {
    return Resolved(scriptPath).parent_path().string();
}

bool ConfinementAllows(Program& p, const std::string& path) {
    WriteConfinement& c = p.script.confinement;
    if (c.mode == WriteConfinement::Mode::Free || !p.script.ScriptRunning || c.folder.empty()) return true;
    if (c.refused) return false;
    const fs::path file = Resolved(path);
    if (Below(file, c.folder)) return true;
    const std::string parent = file.parent_path().string();
    if (std::find(c.allowed.begin(), c.allowed.end(), parent) != c.allowed.end()) return true;
    if (c.mode == WriteConfinement::Mode::Ask) {
        const MessageAnswer a = p.host.ShowMessage(
            "The script wants to write \"" + file.string() + "\", outside its folder \"" + c.folder +
                "\".\nWrite files in \"" + parent + "\"?\n\nNo stops the script.",
            "Query", MessageButtons::YesNoDefaultNo, MessageIcon::Warning);
        if (a == MessageAnswer::Yes) {
            // The Yes covers this exact parent only, since the lookup above tests for equality; a
            // file in a subfolder of it asks again.
            c.allowed.push_back(parent);
            return true;
        }
    } else {
        p.host.ShowMessage("The script may not write \"" + file.string() +
                               "\": it lies outside its folder \"" + c.folder + "\"; the script was stopped",
                           "Error", MessageButtons::Ok, MessageIcon::Information);
    }
    c.refused = true;
    p.settings.AbortRequested = true;
    return false;
}

}  // namespace pixloom
