// The processors a container's CPU quota allows. A job limited to 2 CPUs on a 64-core
// node sees all 64 in its affinity mask; only its cgroup says that it gets 2 CPUs' worth
// of time (cgroup v2 cpu.max, v1 cpu.cfs_quota_us over cpu.cfs_period_us).
#pragma once
#include <string>

namespace pixloom {

// Where the process's cgroups are described and mounted; tests point them at a tree of
// their own.
struct CgroupPaths {
    std::string self = "/proc/self/cgroup";  // "ID:CONTROLLERS:PATH" lines
    std::string mount = "/sys/fs/cgroup";    // v2 files, and v1 controllers' folders
};

// The CPUs the tightest quota on the process's cgroup or any cgroup above it allows,
// rounded up (1.5 CPUs' worth: 2); 0 when no quota applies or none can be read.
int CpuQuotaLimit(const CgroupPaths& paths = {});

}  // namespace pixloom
