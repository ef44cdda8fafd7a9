// A whole unattended setup of any script on a disk made for it: every source the script
// names is on the disk (names starting with "L" as symbolic links to a file outside it,
// names ending in ".CMB" as containers). Nothing is written outside the destination, the
// Windows directory and the menu folders, nothing from outside the disk is copied, and
// the menu files are UTF-8 without control characters and read back as the names shown.
#include <algorithm>
#include <cstdlib>

#include "fuzz_support.h"
#include "install/core/progman.h"
#include "install/core/readable_text.h"
#include "install/core/script.h"
#include "install/core/setup.h"

namespace fs = std::filesystem;

namespace {

const std::string kSecret = "outside the disk\n";

// Records what the setup asks of the menu and passes it on.
class RecordingMenu : public install::ProgmanServer {
public:
    bool Connect() override { return menu.Connect(); }
    bool Execute(const install::ProgmanCommand& c) override {
        executed.push_back(c);
        return menu.Execute(c);
    }
    install::FreedesktopMenu menu;
    std::vector<install::ProgmanCommand> executed;
};

// A string value of a desktop entry as a reader takes it.
std::string Unescape(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char c = value[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string NameOf(const std::string& file) {
    std::istringstream in(fuzz::ReadFile(file));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Name=", 0) == 0) return Unescape(line.substr(5));
    return {};
}

bool SafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void BuildDisk(const fuzz::TempRoot& root, const install::InstallScript& s) {
    for (const install::DiskEntry& d : s.disks)
        for (const install::FileEntry& e : d.files) {
            if (!SafeName(e.sourceName)) continue;
            const std::string path = root / ("disk1/" + e.sourceName);
            std::error_code ec;
            if (fs::exists(fs::symlink_status(path, ec))) continue;
            const std::string upper = e.sourceName;
            if (upper[0] == 'L' || upper[0] == 'l') {
                fs::create_symlink(root / "outside/secret", path, ec);
            } else if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".CMB") == 0) {
                std::string comb = "COMB";
                comb += '\x01';
                comb += '\0';
                std::string name = "MEMBER.TXT";
                name.resize(12, '\0');
                comb += name + std::string("\x05\0\0\0", 4) + "hello";
                fuzz::WriteFile(path, comb);
            } else {
                fuzz::WriteFile(path, "file " + e.sourceName + "\n");
            }
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TempRoot root;
    fuzz::ScopedCwd cwd(root.path());
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    fuzz::WriteFile(root / "outside/secret", kSecret);
    fs::create_directories(root / "disk1");

    install::InstallScript script;
    install::ReadInstallScript(std::string_view(reinterpret_cast<const char*>(data), size), script);
    BuildDisk(root, script);

    fuzz::QuietSetupHost host(root / "disk1", root / "dest");
    RecordingMenu menu;
    install::Setup setup(script, host, root / "win");
    setup.progman = &menu;
    install::SetupSequence(setup);

    for (const std::string& entry : fuzz::Entries(root.path())) {
        FUZZ_CHECK(fuzz::Below(entry, root / "disk1") || fuzz::Below(entry, root / "outside") ||
                   fuzz::Below(entry, root / "dest") || fuzz::Below(entry, root / "win") ||
                   fuzz::Below(entry, root / "data") || fuzz::Below(entry, root / "config"));
        if (fuzz::Below(entry, root / "outside") || fs::is_symlink(entry) || !fs::is_regular_file(entry))
            continue;
        FUZZ_CHECK(fuzz::ReadFile(entry) != kSecret);
    }

    // The menu: one launcher per item made, each read back as the name shown.
    std::vector<std::string> made, shown;
    std::string group;
    for (const install::ProgmanCommand& c : menu.executed) {
        if (c.kind == install::ProgmanCommand::Kind::CreateGroup)
            group = install::MenuText(c.groupName);
        else
            made.push_back(install::MenuText(c.itemName));
    }
    for (const std::string& file : fuzz::Entries(root / "data")) {
        if (!fs::is_regular_file(file)) continue;
        const std::string bytes = fuzz::ReadFile(file);
        FUZZ_CHECK(install::IsUtf8(bytes));
        for (const char c : bytes) FUZZ_CHECK(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
        const std::string name = NameOf(file);
        if (file.size() > 10 && file.compare(file.size() - 10, 10, ".directory") == 0)
            FUZZ_CHECK(name == group);
        else
            shown.push_back(name);
    }
    std::sort(made.begin(), made.end());
    std::sort(shown.begin(), shown.end());
    FUZZ_CHECK(made == shown);
    return 0;
}
