/*
 * Takes the smallest of several figures for the bytes the process may still use. MemoryAvailable
 * starts from the kernel's estimate in meminfo, then goes through the process's cgroup lines and
 * lowers the figure to the tightest room RoomInGroups finds in each memory hierarchy. A source
 * that is absent or holds no plain number is passed over, so the result is empty only when none
 * gave a figure.
 */
#include "engine/memory_available.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace pixloom {
namespace {

// Limits at or above this mean "none" (cgroup v1 writes a huge page-rounded number).
constexpr uint64_t kNoLimit = uint64_t{1} << 60;

std::optional<uint64_t> ReadNumber(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text)) return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be digits: "12k" stops short of the end, and a number too large for 64
    // bits sets ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;  // "max"
    return value;
}

// The room left under the limits of the group at `path` and the groups above it, in
// one hierarchy: limitFile and usageFile name its files.
std::optional<uint64_t> RoomInGroups(const std::string& root, std::string path, const char* limitFile,
                                     const char* usageFile) {
    std::optional<uint64_t> room;
    while (true) {
        const std::string dir = root + path;
        const std::optional<uint64_t> limit = ReadNumber(dir + "/" + limitFile);
        const std::optional<uint64_t> usage = ReadNumber(dir + "/" + usageFile);
        if (limit && usage && *limit < kNoLimit) {
            // Usage above the limit would wrap the unsigned difference to a huge number: limit 100
            // with usage 130 gives 0.
            const uint64_t left = *limit > *usage ? *limit - *usage : 0;
            room = room ? std::min(*room, left) : left;
        }
        // The test comes after the look at the group, so the root is counted too: "/a/b", "/a",
        // then the empty path.
        if (path.empty() || path == "/") break;
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return room;
}

}  // namespace

std::optional<uint64_t> MemoryAvailable(const std::string& procRoot, const std::string& cgroupRoot) {
    std::optional<uint64_t> available;
    {
        std::ifstream meminfo(procRoot + "/meminfo");
        std::string line;
        while (std::getline(meminfo, line)) {
            std::istringstream words(line);
            std::string key, unit;
            uint64_t kilobytes = 0;
            if (words >> key >> kilobytes && key == "MemAvailable:") {
                available = kilobytes * 1024;
                break;
            }
        }
    }
    // Lines "id:controllers:path": "0::path" for the unified hierarchy, "n:memory:path"
    // (among other controllers) for the older one.
    std::ifstream groups(procRoot + "/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string_view controllers = std::string_view(line).substr(a + 1, b - a - 1);
        std::string path = line.substr(b + 1);
        // The root's "/" becomes empty here, and RoomInGroups then reads root itself once.
        if (!path.empty() && path.back() == '/') path.pop_back();
        std::optional<uint64_t> room;
        if (line.compare(0, a, "0") == 0 && controllers.empty()) {
            room = RoomInGroups(cgroupRoot, path, "memory.max", "memory.current");
        } else {
            bool memory = false;
            // Whole names are compared. For "cpu,memory" at goes 0, 4, 11; the last name ends at
            // size(), so at passes it and the loop ends.
            for (size_t at = 0; at <= controllers.size();) {
                const size_t comma = std::min(controllers.find(',', at), controllers.size());
                memory = memory || controllers.substr(at, comma - at) == "memory";
                at = comma + 1;
            }
            if (memory)
                room = RoomInGroups(cgroupRoot + "/memory", path, "memory.limit_in_bytes",
                                    "memory.usage_in_bytes");
        }
        if (room) available = available ? std::min(*available, *room) : *room;
    }
    return available;
}

}  // namespace pixloom
