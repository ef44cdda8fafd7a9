/*
 * Builds a started program around the recording host and a private temporary folder, and takes
 * program and folder down again when the test ends.
 */
#include "support/test_program.h"

#include <fstream>
#include <random>
#include <sstream>

#ifdef PIXLOOM_WITH_MODULES
#include "generators/registry.h"
#endif

namespace pixloom::test {

TestProgram::TestProgram(bool withModules) {
    static std::random_device rd;
    dir = std::filesystem::temp_directory_path() /
          ("pixloom-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    program = std::make_unique<Program>(host);
    program->settingsPath = Path("pixloom.ini");
    StartUp(*program, 1);
#ifdef PIXLOOM_WITH_MODULES
    if (withModules) InstallModules(*program);
#else
    (void)withModules;
#endif
}

TestProgram::~TestProgram() {
    // The program goes before the folder that holds its settings path. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    program.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string TestProgram::ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace pixloom::test
