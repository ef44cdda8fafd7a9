/*
 * Keeps a fixed table of file names that a signal handler can walk, where each slot's atomic state
 * tells whether its path is complete.
 */
#include "base/temporary_files.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace pixloom {
namespace {

constexpr int kSlots = 16;
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);

Slot slots[kSlots];

}  // namespace

int RememberTemporaryFile(const char* path) {
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        // Claiming the slot as kFilling keeps other threads out of it, and a handler that arrives
        // during the copy skips it, since a path counts only once kHeld is stored.
        if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].state.store(kHeld);
        return i;
    }
    return -1;
}

void ForgetTemporaryFile(int slot) {
    if (slot >= 0 && slot < kSlots) slots[slot].state.store(kFree);
}

void RemoveTemporaryFiles() {
    for (Slot& s : slots)
        if (s.state.load() == kHeld) ::unlink(s.path);
}

}  // namespace pixloom
