/*
 * Resolves the settings file path on demand and keeps the result.
 */
#include "program/program.h"

#include "base/profile.h"

namespace pixloom {

const std::string& Program::SettingsFile() {
    if (settingsPath.empty()) settingsPath = DefaultSettingsPath();
    return settingsPath;
}

}  // namespace pixloom
