// How much memory the system can still give this process: the kernel's estimate of
// memory available without swapping (MemAvailable), lowered to what the process's
// control groups still allow where they set a limit.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pixloom {

// Bytes available, or nothing when the system does not say. procRoot and cgroupRoot
// stand for /proc and /sys/fs/cgroup (tests give folders of their own).
std::optional<uint64_t> MemoryAvailable(const std::string& procRoot = "/proc",
                                        const std::string& cgroupRoot = "/sys/fs/cgroup");

}  // namespace pixloom
