// Expansion of a compressed (SZDD) or plain source on any bytes: a copy that fails keeps
// the old file, one that succeeds writes exactly the expanded size.
#include "fuzz_support.h"
#include "install/core/expand.h"
#include "install/core/setup.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::TempRoot root;
    const std::string source = root / "disk/DATA.BI_", destination = root / "dest/DATA.BIN";
    fuzz::WriteFile(source, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string old = "the old contents\n";
    fuzz::WriteFile(destination, old);

    fuzz::QuietSetupHost host("", "");
    install::Setup setup(install::InstallScript{}, host, root / "win");
    setup.sourceDir = root / "disk/";
    install::ExpandCopy(setup, source, destination);
    FUZZ_CHECK(!fs::exists(destination + ".install-part"));
    if (setup.setupResult != install::result::kOk) {
        FUZZ_CHECK(fuzz::ReadFile(destination) == old);
        return 0;
    }
    install::ExpandedSource in;
    FUZZ_CHECK(in.Open(source));
    FUZZ_CHECK(static_cast<int64_t>(fs::file_size(destination)) == in.Size());
    return 0;
}
