// Where a pool's workers start: each on a processor other than its maker's.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <vector>

#include "engine/worker_pool.h"

namespace pixloom {
namespace {

TEST(WorkerCpu, EachWorkerTakesTheNextProcessorsAfterItsMakers) {
    struct Case {
        std::vector<int> cpus;
        int maker, index, expected;
    };
    const Case cases[] = {
        {{12, 13}, 12, 0, 13},   {{12, 13}, 13, 0, 12},
        {{0, 3, 5, 9}, 5, 0, 9}, {{0, 3, 5, 9}, 5, 1, 0},  // wraps round
        {{0, 3, 5, 9}, 5, 2, 3}, {{0, 3, 5, 9}, 5, 3, 5},  // more workers than processors: the maker's too
        {{4}, 4, 0, -1},                                   // one processor: nowhere else to go
        {{0, 1, 2}, 7, 0, -1},                             // a maker outside the mask
        {{}, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkerCpu(c.cpus, c.maker, c.index), c.expected)
            << "maker " << c.maker << " index " << c.index;
}

// A pool's first run on two processors: the worker runs on the one its maker is not on,
// not taking turns with it on one.
TEST(WorkerPool, AFreshWorkerRunsBesideItsMaker) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c)
        if (CPU_ISSET(c, &all)) cpus.push_back(c);
    if (cpus.size() < 2) GTEST_SKIP() << "one processor";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int c : cpus) CPU_SET(c, &two);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof two, &two), 0);
    SetParallelThreads(2);
    std::atomic<int> workerCpu{-1};
    int callerCpu = -1;
    {
        WorkerPool pool;
        pool.Run(
            1, [&](int) { workerCpu.store(sched_getcpu()); },
            [&] {
                while (workerCpu.load() < 0) {}
                callerCpu = sched_getcpu();
            });
    }
    SetParallelThreads(0);
    pthread_setaffinity_np(pthread_self(), sizeof all, &all);
    EXPECT_NE(workerCpu.load(), callerCpu);
}

}  // namespace
}  // namespace pixloom
