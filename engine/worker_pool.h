// The worker threads of one Program. Each Program owns its pool, so two programs
// generating at once never share or wait for each other's threads, and a change of
// the thread count takes effect at the start of the next run, never under a running
// caller.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pixloom {

struct CgroupPaths;

// The processors this process may run on: its affinity mask, cut to the CPU quota of
// its cgroup (a container's limit), at least 1. The cgroup files may be given (tests).
int AvailableCpus();
int AvailableCpus(const CgroupPaths& cgroups);

// A new thread starts on the processor of the thread that made it, and the scheduler
// may leave the two taking turns there for longer than a short job lasts. So each
// worker of a pool, as it starts, is moved once to a processor of its own: worker
// `index` to the index-th of the mask's processors (cpus, in order) after its maker's
// (wrapping round), and then let go anywhere in the mask. -1: it is left where it
// starts (one processor, or a maker outside the mask).
int WorkerCpu(const std::vector<int>& cpus, int maker, int index);

// The thread count every pool uses, caller included: 0 (the default) chooses the
// available processors and keeps small jobs on the calling thread; 1 turns the pools
// off; any other number uses exactly that many threads. Takes effect at each pool's
// next run.
void SetParallelThreads(int threads);
// The threads a run would use now (1 means everything runs on the calling thread).
int ParallelThreads();
// True when the count was given explicitly (SetParallelThreads with 2 or more).
bool ParallelThreadsForced();

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs work(0) .. work(helpers - 1) on worker threads while the calling thread runs
    // caller(), and returns when all of them have returned. helpers is cut to the
    // pool's size (ParallelThreads() - 1); work must cope with any number of helpers,
    // none included, and caller must be able to finish the job alone. Runs from two
    // threads at once take turns; a run started from inside a worker gets no helpers.
    void Run(int helpers, const std::function<void(int)>& work, const std::function<void()>& caller);

    // Runs job(0) .. job(count - 1), spread over the pool and the caller, and waits. The
    // jobs are taken one at a time in index order, so a job may wait for lower-numbered
    // ones that do not wait themselves: each was taken before it.
    void ForEach(int count, const std::function<void(int)>& job);

    // Copies bytes from one block to another (which must not overlap), a large copy a
    // part per core.
    void Copy(uint8_t* to, const uint8_t* from, size_t bytes);

private:
    void Resize(int workers);
    void Work(int index);

    std::mutex runMutex_;  // one run at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    int wanted_ = 0;  // the size last asked for; fewer run when no more could be started
    const std::function<void(int)>* work_ = nullptr;
    int active_ = 0;   // workers taking part in the current run
    int pending_ = 0;  // of those, still working
    // Runs started; changed under mutex_, and looked at without it by a worker that
    // waits a moment for the next run before it sleeps.
    std::atomic<uint64_t> generation_{0};
    bool stopping_ = false;
};

}  // namespace pixloom
