#include "engine/row_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pixloom {
namespace {

class Pool {
public:
    explicit Pool(int threads) {
        for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }
    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    void Run(int count, const std::function<void(int)>& job) {
        uint64_t generation;
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
            count_ = count;
            pending_ = count;
            generation = ++generation_;
            next_.store(generation << 32);
        }
        wake_.notify_all();
        Drain(&job, count, generation);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
        job_ = nullptr;
    }

private:
    // Takes indices of one generation's job until none are left. The generation sits
    // in the counter's high half, so a worker that wakes late never takes an index of
    // a later job.
    void Drain(const std::function<void(int)>* job, int count, uint64_t generation) {
        int finished = 0;
        uint64_t v = next_.load();
        while (true) {
            if ((v >> 32) != generation || static_cast<int>(v & 0xffffffffu) >= count) break;
            if (!next_.compare_exchange_weak(v, v + 1)) continue;
            (*job)(static_cast<int>(v & 0xffffffffu));
            ++finished;
            v = next_.load();
        }
        if (finished) {
            std::lock_guard lock(mutex_);
            pending_ -= finished;
            if (pending_ == 0) done_.notify_all();
        }
    }
    void Work() {
        uint64_t seen = 0;
        while (true) {
            const std::function<void(int)>* job;
            int count;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && job_); });
                if (stopping_) return;
                seen = generation_;
                job = job_;
                count = count_;
            }
            Drain(job, count, seen);
        }
    }

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    std::atomic<uint64_t> next_{0};
    int pending_ = 0;
    uint64_t generation_ = 0;
    bool stopping_ = false;
};

int DefaultThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, 16u));
}

std::mutex g_poolMutex;
std::unique_ptr<Pool> g_pool;
int g_requested = 0;

Pool& GetPool() {
    std::lock_guard lock(g_poolMutex);
    if (!g_pool) g_pool = std::make_unique<Pool>(g_requested > 0 ? g_requested : DefaultThreads());
    return *g_pool;
}

}  // namespace

void RunParallel(int count, const std::function<void(int)>& job) {
    Pool& pool = GetPool();
    if (pool.Threads() <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    pool.Run(count, job);
}

int ParallelThreads() { return GetPool().Threads(); }

void SetParallelThreads(int threads) {
    std::lock_guard lock(g_poolMutex);
    g_requested = threads;
    g_pool.reset();
}

}  // namespace pixloom
