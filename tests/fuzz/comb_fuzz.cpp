// COMB containers on any bytes: the members land only beside the entry's destination,
// no temporary file stays, and a member destination holds either its old contents or
// the whole member, never part of one.
#include <map>
#include <set>

#include "fuzz_support.h"
#include "install/core/comb.h"
#include "install/core/expand.h"
#include "install/core/setup.h"

namespace fs = std::filesystem;

namespace {

// What a member destination may hold, by name: the data of each plain member of that
// name (the copy may stop before a later one), read here on their own. A name that a
// compressed member has too is left out.
std::map<std::string, std::set<std::string>> PlainMembers(std::string_view bytes) {
    std::map<std::string, std::set<std::string>> members;
    std::set<std::string> compressed;
    // Without the signature the file is copied whole, as any other file.
    if (bytes.size() < install::kCombHeaderSize ||
        !install::IsCombSignature(reinterpret_cast<const uint8_t*>(bytes.data())))
        return members;
    const int count = install::CombMemberCount(reinterpret_cast<const uint8_t*>(bytes.data()));
    size_t at = install::kCombHeaderSize;
    for (int i = 0; i < count && at + install::kCombMemberHeaderSize <= bytes.size(); ++i) {
        const install::CombMember m =
            install::ParseCombMember(reinterpret_cast<const uint8_t*>(bytes.data() + at));
        at += install::kCombMemberHeaderSize;
        if (m.size > bytes.size() - at) break;
        const std::string_view data = bytes.substr(at, m.size);
        at += m.size;
        if (install::IsSzddSignature(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
            compressed.insert(m.name);
        else
            members[m.name].insert(std::string(data));
    }
    for (const std::string& name : compressed) members.erase(name);
    return members;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TempRoot root;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(root / "disk/PACK.CMB", bytes);
    const std::string old = "the old contents\n";
    for (const char* name : {"A.TXT", "B.TXT"}) fuzz::WriteFile(root / ("dest/" + std::string(name)), old);

    fuzz::QuietSetupHost host("", "");
    install::Setup setup(install::InstallScript{}, host, root / "win");
    setup.sourceDir = root / "disk/";
    install::CopyEntry(setup, root / "disk/PACK.CMB", root / "dest/PACK.CMB");

    const std::map<std::string, std::set<std::string>> plain = PlainMembers(bytes);
    for (const std::string& entry : fuzz::Entries(root.path())) {
        FUZZ_CHECK(fuzz::Below(entry, root / "disk") || fuzz::Below(entry, root / "dest") ||
                   fuzz::Below(entry, root / "win"));
        FUZZ_CHECK(!fuzz::Below(entry, root / "win") || entry == root / "win");  // no temporary file left
        FUZZ_CHECK(entry.find(".install-part") == std::string::npos);
        if (!fuzz::Below(entry, root / "dest") || entry == root / "dest") continue;
        const std::string name = fs::path(entry).filename().string();
        const std::string contents = fuzz::ReadFile(entry);
        const auto member = plain.find(name);
        if (contents != old && member != plain.end()) FUZZ_CHECK(member->second.count(contents) == 1);
    }
    return 0;
}
