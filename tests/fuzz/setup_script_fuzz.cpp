// The setup script loader on any stored file: the lists stay within their limits, every
// text within its field, and the working copy is never left behind.
#include "fuzz_support.h"
#include "install/core/script.h"

namespace fs = std::filesystem;

// Each input is written out as install.ins, loaded once, and the filled script is measured against
// the install::capacity limits. The temporary root is static, so runs share one directory and each
// overwrites the stored file of the run before. The working copy is looked for before the result
// is judged, so its removal is required of refused scripts as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::TempRoot root;
    const std::string path = root / "install.ins";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    install::InstallScript s;
    const install::LoadResult r = install::LoadInstallScript(path, root / "win", s);
    FUZZ_CHECK(!fs::exists(root / "win/qztemp.ini"));
    FUZZ_CHECK(r == install::LoadResult::Loaded || r == install::LoadResult::TooManyFiles);
    if (r != install::LoadResult::Loaded) return 0;
    namespace cap = install::capacity;
    FUZZ_CHECK(!s.disks.empty() && s.disks.size() <= install::kMaxDisks);
    FUZZ_CHECK(s.destDirs.size() <= install::kMaxDestDirs && s.preFiles.size() <= install::kMaxPreFiles);
    FUZZ_CHECK(s.optionTexts.size() <= install::kMaxOptions && s.optionFlags.size() == s.optionTexts.size());
    // Texts must stay strictly below their capacity, while the lists may be exactly as long as
    // their maximum.
    FUZZ_CHECK(s.appName.size() < cap::kAppName && s.startText.size() < cap::kStartEnd);
    for (const std::string& d : s.destDirs) FUZZ_CHECK(d.size() < cap::kDestDir);
    for (const install::DiskEntry& d : s.disks) {
        FUZZ_CHECK(d.files.size() <= install::kMaxFilesPerDisk && d.label.size() < cap::kDiskLabel);
        for (const install::FileEntry& e : d.files) {
            FUZZ_CHECK(e.sourceName.size() < cap::kSourceName && e.destName.size() < cap::kDestName);
            FUZZ_CHECK(e.itemName.size() < cap::kItemName && e.itemCommand.size() < cap::kItemCommand);
            // An item name or command is either empty or at least two characters long.
            FUZZ_CHECK(e.itemName.size() != 1 && e.itemCommand.size() != 1 && e.dirIndex != -1);
        }
    }
    for (const install::CutValue& c : s.cutValues) FUZZ_CHECK(!c.where.empty() && c.most > 0);
    return 0;
}
