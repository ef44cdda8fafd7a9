// The script interpreter on any text, with a small picture and a simulated Ctrl-C
// after a few hundred abort checks, so that whatever runs until it is stopped ends.
// Files the script names stay in a private folder: every "/" but a line's first
// character becomes "_", and the picture is kept small.
#include "base/number_text.h"
#include "program/image_buffers.h"
#include "program/generation.h"
#include "program/program.h"
#include "fuzz_support.h"
#include "generators/registry.h"
#include "program/script.h"

namespace {

std::string Confined(std::string_view input) {
    std::string out;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        std::string line(input.substr(start, end - start));
        for (size_t i = 1; i < line.size(); ++i)
            if (line[i] == '/') line[i] = '_';
        const std::vector<std::string_view> words = pixloom::SplitWords(line);
        if (!words.empty() && pixloom::EqualsNoCase(words[0], "!Image")) {
            auto small = [&](size_t i) {
                const int v = i < words.size() ? pixloom::ParseInteger(words[i]) : 0;
                return std::to_string(v % 65);
            };
            line = "!Image " + small(1) + " " + small(2);
        }
        out += line;
        if (end == input.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TempRoot root;
    fuzz::ScopedCwd cwd(root.path());
    fuzz::FuzzHost host(400);
    pixloom::Program p(host);
    p.settingsPath = root / "pixloom.ini";
    pixloom::StartUp(p, 1);
    pixloom::InstallModules(p);
    pixloom::AllocateImage(p, 24, 16);
    p.settings.ImageWidth = 24;
    p.settings.ImageHeight = 16;
    pixloom::StartUpRequest(p);
    const std::string script = root / "fuzz.pxs";
    fuzz::WriteFile(script, Confined(std::string_view(reinterpret_cast<const char*>(data), size)));
    FUZZ_CHECK(pixloom::RunScript(p, script));
    FUZZ_CHECK(!p.script.ScriptRunning);
    FUZZ_CHECK(!p.settings.Generating);
    FUZZ_CHECK(p.script.AutoSaveBase.size() <= pixloom::ScriptState::kBaseLimit);
    FUZZ_CHECK(p.script.MultiBumpTable.size() <= pixloom::ScriptState::kMultiBumpLimit);
    for (const std::string& entry : fuzz::Entries(root.path())) FUZZ_CHECK(fuzz::Below(entry, root.path()));
    pixloom::ShutDown(p);
    return 0;
}
