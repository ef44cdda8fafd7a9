#include "engine/worker_pool.h"

#include <pthread.h>
#include <sched.h>

#include "engine/cpu_quota.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <vector>

namespace pixloom {
namespace {

std::atomic<int> g_requested{0};

// How long a worker stays awake after a run for the next one.
constexpr std::chrono::microseconds kAwake{50};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// The pool whose run this thread is part of (as caller or as worker), if any.
thread_local const WorkerPool* t_running = nullptr;

class RunningOn {
public:
    explicit RunningOn(const WorkerPool* pool) : saved_(t_running) { t_running = pool; }
    ~RunningOn() { t_running = saved_; }
    RunningOn(const RunningOn&) = delete;
    RunningOn& operator=(const RunningOn&) = delete;

private:
    const WorkerPool* saved_;
};

}  // namespace

namespace {

// The calling thread's affinity mask, as wide as the system's: empty when it cannot be
// read.
class CpuMask {
public:
    CpuMask() {
        // The mask may be wider than the default cpu_set_t on very large machines.
        for (size_t cpus = 1024; cpus <= 1u << 16; cpus *= 2) {
            set_ = CPU_ALLOC(cpus);
            if (!set_) return;
            bytes_ = CPU_ALLOC_SIZE(cpus);
            CPU_ZERO_S(bytes_, set_);
            if (sched_getaffinity(0, bytes_, set_) == 0) return;
            CPU_FREE(set_);
            set_ = nullptr;
            if (errno != EINVAL) return;
        }
    }
    ~CpuMask() {
        if (set_) CPU_FREE(set_);
    }
    CpuMask(const CpuMask&) = delete;
    CpuMask& operator=(const CpuMask&) = delete;

    bool empty() const { return set_ == nullptr || CPU_COUNT_S(bytes_, set_) == 0; }
    int count() const { return set_ ? CPU_COUNT_S(bytes_, set_) : 0; }
    // The processors in it, in order.
    std::vector<int> cpus() const {
        std::vector<int> list;
        for (size_t c = 0; set_ && c < bytes_ * 8; ++c)
            if (CPU_ISSET_S(c, bytes_, set_)) list.push_back(static_cast<int>(c));
        return list;
    }
    // Makes it the calling thread's mask again.
    void Apply() const {
        if (set_) pthread_setaffinity_np(pthread_self(), bytes_, set_);
    }

private:
    cpu_set_t* set_ = nullptr;
    size_t bytes_ = 0;
};

// The processors of the affinity mask, at least 1.
int AffinityCpus() {
    const CpuMask mask;
    if (!mask.empty()) return mask.count();
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

// Moves the calling worker to its processor (WorkerCpu), then lets it go anywhere in
// its mask again: the scheduler leaves it where it is until there is reason to move it.
void MoveToOwnCpu(int index, int maker) {
    const CpuMask mask;
    const int cpu = WorkerCpu(mask.cpus(), maker, index);
    if (cpu < 0) return;
    const size_t bytes = CPU_ALLOC_SIZE(static_cast<size_t>(cpu) + 1);
    cpu_set_t* one = CPU_ALLOC(static_cast<size_t>(cpu) + 1);
    if (!one) return;
    CPU_ZERO_S(bytes, one);
    CPU_SET_S(static_cast<size_t>(cpu), bytes, one);
    if (pthread_setaffinity_np(pthread_self(), bytes, one) == 0) mask.Apply();
    CPU_FREE(one);
}

}  // namespace

int AvailableCpus(const CgroupPaths& cgroups) {
    const int cpus = AffinityCpus();
    const int quota = CpuQuotaLimit(cgroups);
    return quota > 0 ? std::min(cpus, quota) : cpus;
}

int AvailableCpus() { return AvailableCpus(CgroupPaths{}); }

int WorkerCpu(const std::vector<int>& cpus, int maker, int index) {
    const auto at = std::find(cpus.begin(), cpus.end(), maker);
    if (cpus.size() < 2 || at == cpus.end() || index < 0) return -1;
    const size_t from = static_cast<size_t>(at - cpus.begin());
    return cpus[(from + 1 + static_cast<size_t>(index)) % cpus.size()];
}

void SetParallelThreads(int threads) { g_requested.store(std::max(threads, 0)); }

int ParallelThreads() {
    const int n = g_requested.load();
    if (n > 0) return n;
    static const int available = AvailableCpus();
    return available;
}

bool ParallelThreadsForced() { return g_requested.load() > 1; }

WorkerPool::~WorkerPool() { Resize(0); }

void WorkerPool::Resize(int workers) {
    if (workers == wanted_) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
    workers_.clear();
    stopping_ = false;
    wanted_ = workers;
    // Threads that cannot be had (no memory for their stacks, under a limit) are done
    // without: every run copes with any number of helpers.
    try {
        workers_.reserve(static_cast<size_t>(std::max(workers, 0)));
        const int maker = sched_getcpu();
        for (int i = 0; i < workers; ++i)
            workers_.emplace_back([this, i, maker] {
                MoveToOwnCpu(i, maker);
                Work(i);
            });
    } catch (const std::exception&) {}
}

void WorkerPool::Work(int index) {
    RunningOn running(this);
    uint64_t seen = 0;
    while (true) {
        // A run that follows close on the last (the picture shown after it is made)
        // finds the worker awake: waking a sleeping thread costs the caller far more
        // than this short wait costs the worker.
        const auto until = std::chrono::steady_clock::now() + kAwake;
        for (int spins = 1; generation_.load(std::memory_order_relaxed) == seen; ++spins) {
            CpuRelax();
            if (spins % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
        }
        const std::function<void(int)>* work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && index < active_); });
            if (stopping_) return;
            seen = generation_;
            work = work_;
        }
        (*work)(index);
        std::lock_guard lock(mutex_);
        if (--pending_ == 0) done_.notify_all();
    }
}

void WorkerPool::Run(int helpers, const std::function<void(int)>& work, const std::function<void()>& caller) {
    if (t_running == this) {  // a run inside a run of this pool: the caller alone
        caller();
        return;
    }
    std::lock_guard run(runMutex_);
    RunningOn running(this);
    // The size follows the thread count here, between runs, never under a caller; the
    // workers are started when a run first wants them (a program that only makes
    // previews may never need one).
    if (helpers > 0) Resize(ParallelThreads() - 1);
    helpers = std::clamp(helpers, 0, static_cast<int>(workers_.size()));
    if (helpers == 0) {
        caller();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        work_ = &work;
        active_ = helpers;
        pending_ = helpers;
        ++generation_;
    }
    wake_.notify_all();
    // The helpers are waited for on every way out: they use the caller's stack.
    struct Join {
        WorkerPool& pool;
        ~Join() {
            std::unique_lock lock(pool.mutex_);
            pool.done_.wait(lock, [this] { return pool.pending_ == 0; });
            pool.work_ = nullptr;
            pool.active_ = 0;
        }
    } join{*this};
    caller();
}

void WorkerPool::ForEach(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    std::atomic<int> next{0};
    auto drain = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
    };
    Run(
        count - 1, [&](int) { drain(); }, drain);
}

void WorkerPool::Copy(uint8_t* to, const uint8_t* from, size_t bytes) {
    // A part is large enough that sharing it out costs less than it gains.
    constexpr size_t kPart = size_t{1} << 20;
    const int parts = static_cast<int>(std::max<size_t>(1, bytes / kPart));
    ForEach(parts, [&](int i) {
        const size_t begin = bytes * static_cast<size_t>(i) / static_cast<size_t>(parts);
        const size_t end = bytes * static_cast<size_t>(i + 1) / static_cast<size_t>(parts);
        std::memcpy(to + begin, from + begin, end - begin);
    });
}

}  // namespace pixloom
