// A fresh program for a test: a recording host, a private settings file in a
// temporary folder, the buffers and palette of start-up, and (optionally) the modules.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "program/generation.h"
#include "program/image_buffers.h"
#include "program/program.h"
#include "support/recording_host.h"

namespace pixloom::test {

class TestProgram {
public:
    // withModules: install the 27 modules (needs pixloom_generators).
    explicit TestProgram(bool withModules = true);
    ~TestProgram();

    // A path inside this test's temporary folder.
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Reads a file written by the test.
    std::string ReadFile(const std::string& path) const;

    RecordingHost host;
    std::unique_ptr<Program> program;
    Program& p() { return *program; }
    std::filesystem::path dir;
};

}  // namespace pixloom::test
