// The settings file and its parameter sets on any text: every set of the first bytes'
// function loads without harm, and a set stored after that reads back exactly (storing
// what was loaded again gives the same record).
#include "base/profile.h"
#include "engine/function_list.h"
#include "program/generation.h"
#include "program/program.h"
#include "fuzz_support.h"
#include "generators/registry.h"
#include "program/parameter_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static fuzz::TempRoot root;
    static fuzz::FuzzHost host(1L << 40);
    const std::string ini = root / "pixloom.ini";
    fuzz::WriteFile(ini, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    pixloom::Program p(host);
    p.settingsPath = ini;
    pixloom::StartUp(p, 1);
    pixloom::InstallModules(p);
    pixloom::StartUpRequest(p);  // reads "Last"
    std::vector<int> withSets;
    for (int n = 1; n <= pixloom::kFunctionRows; ++n)
        if (pixloom::IsFunction(n) && p.Module(n) && p.Module(n)->Section()) withSets.push_back(n);
    const int n = withSets[data[0] % withSets.size()];
    pixloom::SwitchFunction(p, n);
    pixloom::FunctionModule& m = *p.Module(n);
    const std::vector<std::string> names = pixloom::RegisteredSetNames(p, m.Section());
    for (size_t i = 0; i < names.size() && i < 4; ++i) m.LoadSet(p, names[i]);

    // What is on the panel now, stored and loaded again, is stored the same.
    fuzz::WriteFile(ini, "");
    m.SaveSet(p, "fuzz1");
    const std::string first = pixloom::ProfileReadString(ini, m.Section(), "fuzz1");
    if (!first.empty()) {
        m.LoadSet(p, "fuzz1");
        m.SaveSet(p, "fuzz2");
        FUZZ_CHECK(pixloom::ProfileReadString(ini, m.Section(), "fuzz2") == first);
    }
    pixloom::ShutDown(p);
    return 0;
}
