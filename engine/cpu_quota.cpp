#include "engine/cpu_quota.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace pixloom {
namespace {

namespace fs = std::filesystem;

// The first line of a small file, or "" when it cannot be read.
std::string FirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool ParseCount(std::string_view text, int64_t& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// CPUs for quota microseconds per period microseconds, rounded up; 0 for no quota.
int Cpus(int64_t quota, int64_t period) {
    if (quota <= 0 || period <= 0) return 0;
    const int64_t cpus = (quota + period - 1) / period;
    return cpus > 1 << 20 ? 0 : static_cast<int>(cpus);
}

// cgroup v2: "max 100000" (none) or "200000 100000".
int V2Limit(const fs::path& folder) {
    const std::string line = FirstLine(folder / "cpu.max");
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) return 0;
    int64_t quota = 0, period = 0;
    if (!ParseCount(std::string_view(line).substr(0, blank), quota) ||
        !ParseCount(std::string_view(line).substr(blank + 1), period))
        return 0;
    return Cpus(quota, period);
}

// cgroup v1: cpu.cfs_quota_us (-1: none) over cpu.cfs_period_us.
int V1Limit(const fs::path& folder) {
    int64_t quota = 0, period = 0;
    if (!ParseCount(FirstLine(folder / "cpu.cfs_quota_us"), quota) ||
        !ParseCount(FirstLine(folder / "cpu.cfs_period_us"), period))
        return 0;
    return Cpus(quota, period);
}

// The tightest limit from the cgroup at mount/path up to mount itself. Inside a
// container the path may name a cgroup of the host that is not mounted there: the
// walk then starts at the nearest folder that is.
int TightestUpFrom(const fs::path& mount, const std::string& path, int (*limit)(const fs::path&)) {
    std::error_code ec;
    fs::path folder = mount / fs::path(path).relative_path();
    int tightest = 0;
    for (;;) {
        if (fs::is_directory(folder, ec)) {
            const int n = limit(folder);
            if (n > 0 && (tightest == 0 || n < tightest)) tightest = n;
        }
        if (folder == mount || !folder.has_relative_path() || folder.parent_path() == folder) break;
        folder = folder.parent_path();
        if (folder.native().size() < mount.native().size()) break;
    }
    return tightest;
}

bool HasController(std::string_view controllers, std::string_view name) {
    while (!controllers.empty()) {
        const size_t comma = controllers.find(',');
        if (controllers.substr(0, comma) == name) return true;
        if (comma == std::string_view::npos) break;
        controllers.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

int CpuQuotaLimit(const CgroupPaths& paths) {
    std::ifstream in(paths.self);
    const fs::path mount(paths.mount);
    int tightest = 0;
    auto take = [&](int n) {
        if (n > 0 && (tightest == 0 || n < tightest)) tightest = n;
    };
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string_view id = std::string_view(line).substr(0, first);
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (id == "0" && controllers.empty()) {
            take(TightestUpFrom(mount, path, V2Limit));
        } else if (HasController(controllers, "cpu")) {
            // The controller's folder is named after the controllers mounted together.
            for (const char* name : {"cpu,cpuacct", "cpu", "cpuacct,cpu"}) {
                std::error_code ec;
                if (!fs::is_directory(mount / name, ec)) continue;
                take(TightestUpFrom(mount / name, path, V1Limit));
                break;
            }
        }
    }
    return tightest;
}

}  // namespace pixloom
