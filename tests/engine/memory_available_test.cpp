// The memory the system can still give, read from stand-ins for /proc and the control
// groups' folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/memory_available.h"

namespace pixloom::test {
namespace {

namespace fs = std::filesystem;

struct MemoryAvailableTest : ::testing::Test {
    MemoryAvailableTest() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("pixloom-memory-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root / "proc/self");
    }
    ~MemoryAvailableTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    std::optional<uint64_t> Read() {
        return MemoryAvailable((root / "proc").string(), (root / "cgroup").string());
    }
    fs::path root;
};

constexpr uint64_t kMiB = 1024 * 1024;

TEST_F(MemoryAvailableTest, MemAvailableLoweredByEveryGroupLimitAbove) {
    EXPECT_EQ(Read(), std::nullopt);  // nothing said
    Write("proc/meminfo", "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8192000 kB\n");
    EXPECT_EQ(Read(), uint64_t{8192000} * 1024);

    // The unified hierarchy: the group's own room, and its parent's when smaller.
    Write("proc/self/cgroup", "0::/user/app\n");
    Write("cgroup/user/app/memory.max", "max\n");
    Write("cgroup/user/app/memory.current", "100\n");
    EXPECT_EQ(Read(), uint64_t{8192000} * 1024);
    Write("cgroup/user/app/memory.max", std::to_string(600 * kMiB) + "\n");
    Write("cgroup/user/app/memory.current", std::to_string(100 * kMiB) + "\n");
    EXPECT_EQ(Read(), 500 * kMiB);
    Write("cgroup/user/memory.max", std::to_string(300 * kMiB));
    Write("cgroup/user/memory.current", std::to_string(250 * kMiB));
    EXPECT_EQ(Read(), 50 * kMiB);
    Write("cgroup/user/memory.current", std::to_string(400 * kMiB));  // over its limit
    EXPECT_EQ(Read(), 0u);

    // The older hierarchy, where the group named is not in view (a container): the
    // root of the memory hierarchy sets the limit; a huge one is none.
    Write("proc/self/cgroup", "5:cpu,cpuacct:/\n4:memory:/outside/box\n");
    Write("cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n");
    Write("cgroup/memory/memory.usage_in_bytes", "100\n");
    EXPECT_EQ(Read(), uint64_t{8192000} * 1024);
    Write("cgroup/memory/memory.limit_in_bytes", std::to_string(2048 * kMiB));
    Write("cgroup/memory/memory.usage_in_bytes", std::to_string(1024 * kMiB));
    EXPECT_EQ(Read(), 1024 * kMiB);
}

}  // namespace
}  // namespace pixloom::test
