// The CPU quota of the process's cgroup, read from fake cgroup trees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/cpu_quota.h"
#include "engine/worker_pool.h"

namespace pixloom {
namespace {

namespace fs = std::filesystem;

// Owns a temporary folder holding a fake mount and a fake "self" file. The paths it hands out are
// valid only while the object lives, because the destructor deletes the folder.
class FakeCgroups {
public:
    FakeCgroups() {
        std::random_device rd;
        // Two random numbers keep test processes running at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("pixloom-cgroup-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root_ / "mount");
    }
    ~FakeCgroups() {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the test program.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Writes text to a file under the mount (its folders made as needed).
    void Put(const std::string& name, const std::string& text) {
        const fs::path path = root_ / "mount" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    CgroupPaths Paths(const std::string& self) {
        // Replaces any earlier content, so one object can serve several calls.
        std::ofstream(root_ / "self") << self;
        return {(root_ / "self").string(), (root_ / "mount").string()};
    }

private:
    fs::path root_;
};

TEST(CpuQuota, FromCgroupV2AndV1Files) {
    // The expected count is quota divided by period, rounded up: 150000 / 100000 gives 2 and 20000
    // / 100000 gives 1. A result of 0 means no limit was found, which also covers "max", -1,
    // unreadable text and a zero period. With nested cgroups the smallest wins, so 3 beats 8. A
    // path absent under the mount falls back to the files at its root.
    const struct {
        const char* what;
        std::string self;                                        // /proc/self/cgroup
        std::vector<std::pair<std::string, std::string>> files;  // under the mount
        int cpus;
    } cases[] = {
        {"v2, two CPUs", "0::/job\n", {{"job/cpu.max", "200000 100000\n"}}, 2},
        {"v2, a part of a CPU rounds up", "0::/job\n", {{"job/cpu.max", "150000 100000\n"}}, 2},
        {"v2, less than one CPU is one", "0::/job\n", {{"job/cpu.max", "20000 100000\n"}}, 1},
        {"v2, no quota", "0::/job\n", {{"job/cpu.max", "max 100000\n"}}, 0},
        {"v2, the tightest of the cgroups above",
         "0::/pod/job\n",
         {{"cpu.max", "max 100000\n"},
          {"pod/cpu.max", "300000 100000\n"},
          {"pod/job/cpu.max", "800000 100000\n"}},
         3},
        {"v2, a container's own view of its cgroup", "0::/\n", {{"cpu.max", "400000 100000\n"}}, 4},
        {"v2, a host path not mounted in the container",
         "0::/kubepods/pod1/abc\n",
         {{"cpu.max", "200000 100000\n"}},
         2},
        {"v2, nonsense", "0::/job\n", {{"job/cpu.max", "lots\n"}}, 0},
        {"v1, cpu,cpuacct",
         "4:memory:/x\n3:cpu,cpuacct:/job\n",
         {{"cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n"},
          {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
         3},
        {"v1, cpu alone",
         "2:cpu:/\n",
         {{"cpu/cpu.cfs_quota_us", "100000\n"}, {"cpu/cpu.cfs_period_us", "50000\n"}},
         2},
        {"v1, no quota",
         "2:cpu:/\n",
         {{"cpu/cpu.cfs_quota_us", "-1\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}},
         0},
        {"v1, a period of 0",
         "2:cpu:/\n",
         {{"cpu/cpu.cfs_quota_us", "100000\n"}, {"cpu/cpu.cfs_period_us", "0\n"}},
         0},
        {"no cgroup files at all", "0::/\n", {}, 0},
        {"no /proc/self/cgroup lines", "", {{"cpu.max", "100000 100000\n"}}, 0},
    };
    for (const auto& c : cases) {
        // A new tree for each case, so files from an earlier case cannot supply a quota.
        FakeCgroups fake;
        for (const auto& [name, text] : c.files) fake.Put(name, text);
        EXPECT_EQ(CpuQuotaLimit(fake.Paths(c.self)), c.cpus) << c.what;
    }
}

TEST(CpuQuota, TheWorkerCountIsTheQuotaOrTheMaskWhicheverIsLess) {
    FakeCgroups fake;
    // Paths that do not exist give no quota, so the count taken here comes from the CPU mask alone
    // and adapts to the machine running the test.
    const CgroupPaths none{"/nonexistent/self/cgroup", "/nonexistent"};
    const int mask = AvailableCpus(none);
    fake.Put("cpu.max", "100000 100000\n");
    // A quota of one CPU gives 1 whatever the mask allows.
    EXPECT_EQ(AvailableCpus(fake.Paths("0::/\n")), 1);
    fake.Put("cpu.max", "100000000 100000\n");  // a quota of 1000 CPUs: the mask decides
    EXPECT_EQ(AvailableCpus(fake.Paths("0::/\n")), mask);
}

}  // namespace
}  // namespace pixloom
