// Where a pool's workers start: each on a processor other than its maker's, and free
// to move again afterwards.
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

// A pool's worker is placed on a processor of its own once, and is then free to run
// anywhere in its maker's mask again: it is never left pinned. (Where it runs next is
// the scheduler's choice, so the test does not ask.)
TEST(WorkerPool, APlacedWorkerKeepsItsMakersMask) {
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
    cpu_set_t workerMask;
    CPU_ZERO(&workerMask);
    std::atomic<bool> read{false};
    {
        WorkerPool pool;
        pool.Run(
            1,
            [&](int) {
                pthread_getaffinity_np(pthread_self(), sizeof workerMask, &workerMask);
                read.store(true);
            },
            [&] {
                while (!read.load()) {}
            });
    }
    SetParallelThreads(0);
    pthread_setaffinity_np(pthread_self(), sizeof all, &all);
    EXPECT_TRUE(CPU_EQUAL(&workerMask, &two));
}

}  // namespace
}  // namespace pixloom
