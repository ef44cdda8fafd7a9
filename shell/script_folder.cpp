/*
 * Makes the script's path absolute before changing folder, because a relative name would point
 * elsewhere once the working folder has changed.
 */
#include "shell/script_folder.h"

#include <unistd.h>

#include <filesystem>

namespace pixloom::shell {

std::string EnterScriptFolder(const std::string& script) {
    if (script.empty() || script == "-") return script;
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(script, ec);
    if (ec || ::chdir(path.parent_path().c_str()) != 0) return script;
    return path.string();
}

}  // namespace pixloom::shell
