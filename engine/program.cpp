/*
 * Fills in the default settings path only while settingsPath is empty.
 */
#include "engine/program.h"

#include "sets/profile.h"

namespace pixloom {

const std::string& Program::SettingsFile() {
    if (settingsPath.empty()) settingsPath = DefaultSettingsPath();
    return settingsPath;
}

}  // namespace pixloom
