#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/function_list.h"
#include "engine/row_pool.h"
#include "support/recording_host.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Restores the automatic thread count however a test ends.
struct Threads {
    explicit Threads(int n) { SetParallelThreads(n); }
    ~Threads() { SetParallelThreads(0); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;
};

// A host whose Esc is waiting from the start, as when the user pressed it during a
// long row.
class StoppingHost : public RecordingHost {
public:
    bool StopPending() override { return pending && !input.empty(); }
    bool pending = false;
};

int Value(int r, int c) { return (r * 7 + c * 13) % 251; }

// Streams a width x height job, pieces or whole rows, into a plain buffer; returns the
// rows written, each checked against Value.
int Stream(Program& p, int width, int height, bool wholeRows, std::vector<int>* computed = nullptr) {
    std::vector<uint8_t> image(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    int rows = 0;
    RowStream s;
    s.width = width;
    s.height = height;
    s.wholeRows = wholeRows;
    s.compute = [&](int r, int c0, int c1, int16_t* row) {
        if (wholeRows) {
            EXPECT_TRUE(c0 == 0 && c1 == width);
        }
        for (int c = c0; c < c1; ++c) row[c] = static_cast<int16_t>(Value(r, c));
        if (computed) (*computed)[static_cast<size_t>(r)] += c1 - c0;
    };
    s.plot = [&](int r, const int16_t* row) {
        EXPECT_EQ(r, rows) << "rows out of order";
        for (int c = 0; c < width; ++c) {
            EXPECT_EQ(row[c], Value(r, c)) << r << "," << c;
            image[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)] =
                static_cast<uint8_t>(row[c]);
        }
        ++rows;
    };
    StreamRows(p, s);
    return rows;
}

TEST(RowPool, RowsComeInOrderAndAStopLeavesTheRowsOfAOneCoreRun) {
    struct Case {
        int width, height;
    };
    const Case sizes[] = {{1, 1}, {3, 5}, {32767, 2}, {4, 32767}, {5000, 40}, {2049, 3}};
    for (int threads : {1, 4, 0}) {
        Threads use(threads);
        for (const Case& k : sizes) {
            for (bool wholeRows : {false, true}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, " << k.width << "x" << k.height
                                                << (wholeRows ? " whole rows" : " pieces"));
                RecordingHost host;
                Program p(host);
                EXPECT_EQ(Stream(p, k.width, k.height, wholeRows), k.height);
                EXPECT_EQ(host.inputChecks.size(), static_cast<size_t>(k.height));
                // Esc at the check after row `stop`: rows 0 .. stop, then nothing more.
                const int stop = k.height / 2;
                host.input.assign(static_cast<size_t>(stop), InputEvent{});
                host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape});
                host.inputChecks.clear();
                EXPECT_EQ(Stream(p, k.width, k.height, wholeRows), stop + 1);
                EXPECT_TRUE(p.settings.AbortRequested);
                EXPECT_EQ(host.inputChecks.size(), static_cast<size_t>(stop + 1));
            }
        }
    }
}

TEST(RowPool, AStopWaitingDuringAVeryWideRowEndsItWithinAFewPieces) {
    for (int threads : {1, 3}) {
        Threads use(threads);
        StoppingHost host;
        Program p(host);
        host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape});
        host.pending = true;
        const int width = 32767;  // 32 pieces, each a few milliseconds
        std::atomic<int> pieces{0};
        int plotted = 0;
        RowStream s;
        s.width = width;
        s.height = 1;
        s.compute = [&](int, int c0, int c1, int16_t* row) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            for (int c = c0; c < c1; ++c) row[c] = 1;
            ++pieces;
        };
        s.plot = [&](int, const int16_t*) { ++plotted; };
        StreamRows(p, s);
        EXPECT_EQ(plotted, 0) << threads;  // the row in progress is left out
        EXPECT_TRUE(p.settings.AbortRequested) << threads;
        EXPECT_LT(pieces.load(), 32) << threads;
        EXPECT_TRUE(host.input.empty()) << threads;
    }
}

TEST(RowPool, TwoProgramsGeneratingAtOnceGetTheirOneCorePictures) {
    const int functions[] = {kMarble, kCrossWaves};
    auto prepare = [](TestProgram& t, int function) {
        OpenFunction(t.p(), function);
        AllocateImage(t.p(), 512, 512);
    };
    std::vector<std::vector<uint8_t>> single;
    {
        Threads use(1);
        for (int f : functions) {
            TestProgram t;
            prepare(t, f);
            GenerateRequest(t.p());
            single.push_back(t.p().images.image.pixels);
        }
    }
    Threads use(4);
    for (int round = 0; round < 3; ++round) {
        TestProgram a, b;
        prepare(a, functions[0]);
        prepare(b, functions[1]);
        std::thread other([&] { GenerateRequest(b.p()); });
        GenerateRequest(a.p());
        other.join();
        EXPECT_EQ(a.p().images.image.pixels, single[0]) << round;
        EXPECT_EQ(b.p().images.image.pixels, single[1]) << round;
    }
}

TEST(RowPool, AChangeOfThreadCountWaitsForTheRunningCaller) {
    Threads use(4);
    RecordingHost host;
    Program p(host);
    std::atomic<bool> changed{false};
    RowStream s;
    s.width = 2000;
    s.height = 64;
    s.compute = [&](int r, int c0, int c1, int16_t* row) {
        if (r == 8 && c0 == 0 && !changed.exchange(true)) SetParallelThreads(2);
        for (int c = c0; c < c1; ++c) row[c] = static_cast<int16_t>(r);
    };
    int rows = 0;
    s.plot = [&](int r, const int16_t* row) {
        EXPECT_EQ(row[1999], r);
        ++rows;
    };
    StreamRows(p, s);
    EXPECT_EQ(rows, 64);
    EXPECT_EQ(ParallelThreads(), 2);
    StreamRows(p, s);  // the next run uses the new count
    EXPECT_EQ(rows, 128);
}

TEST(RowPool, ThreadsComeFromTheAffinityMask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(AvailableCpus(), CPU_COUNT(&set));
    SetParallelThreads(0);
    EXPECT_EQ(ParallelThreads(), AvailableCpus());
}

}  // namespace
}  // namespace pixloom::test
