/*
 * Checks that StreamRows gives the picture of a one-thread run however many threads compute it,
 * also when a stop arrives midway. Streamed supplies the work: compute fills cells from a formula
 * on whichever thread calls it, and plotted checks and counts the finished rows. The hosts decide
 * when Esc is seen, and afterwards the rows beyond the count must hold their old cells. The thread
 * count is shared by the whole process, so tests set it through Threads, which puts it back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "engine/function_list.h"
#include "program/generate_rows.h"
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
    // This only reports that an event waits; the event stays queued until TakeInput removes it.
    bool StopPending() override { return pending && !input.empty(); }
    bool pending = false;
};

// Value stays below 251 and Old below 253, so both fit a byte and compare without loss.
int Value(int r, int c) { return (r * 7 + c * 13) % 251; }
uint8_t Old(size_t i) { return static_cast<uint8_t>(i * 31 % 253); }

// A width x height picture of old cells and a stream that writes Value into it, pieces
// or whole rows, checking the rows come to the calling thread in order and written.
struct Streamed {
    Streamed(int w, int h, bool wholeRows)
        : width(w), image(static_cast<size_t>(w) * static_cast<size_t>(h)) {
        for (size_t i = 0; i < image.size(); ++i) image[i] = Old(i);
        s.width = w;
        s.height = h;
        s.wholeRows = wholeRows;
        // The three callbacks capture this, so a Streamed must stay where it was built; its atomic
        // member already rules out copying.
        s.cells = [this](int r) {
            return image.data() + static_cast<size_t>(r) * static_cast<size_t>(width);
        };
        // Several threads may be in here at once, each with its own columns c0 to c1 - 1. Both row
        // and values are indexed by the column in the full row, not from c0.
        s.compute = [this](int r, int c0, int c1, uint8_t* row, int16_t* values) {
            if (s.wholeRows) {
                EXPECT_TRUE(c0 == 0 && c1 == width);
            }
            for (int c = c0; c < c1; ++c) values[c] = static_cast<int16_t>(Value(r, c));
            for (int c = c0; c < c1; ++c) row[c] = static_cast<uint8_t>(values[c]);
            // Counted after the cells are stored, so the total never runs ahead of what was
            // written. It has to be atomic because workers add to it together.
            written += c1 - c0;
        };
        // Runs on the calling thread, which is why rows can be a plain int. A row that came early,
        // late or twice would differ from the count.
        s.plotted = [this](int r) {
            EXPECT_EQ(r, rows) << "rows out of order";
            const uint8_t* row = s.cells(r);
            for (int c = 0; c < width; ++c) EXPECT_EQ(row[c], Value(r, c)) << r << "," << c;
            ++rows;
        };
    }
    // The rows plotted hold Value, every other row its old cells.
    void ExpectPlottedAndNoMore() const {
        for (size_t i = 0; i < image.size(); ++i) {
            const int r = static_cast<int>(i / static_cast<size_t>(width));
            const int c = static_cast<int>(i % static_cast<size_t>(width));
            const int expected = r < rows ? Value(r, c) : Old(i);
            if (image[i] != expected) {
                // One failure is enough: the largest picture has 717500 cells, and reporting each
                // would bury the cause.
                ADD_FAILURE() << "row " << r << " column " << c << " of " << rows << " plotted";
                return;
            }
        }
    }
    int width;
    std::vector<uint8_t> image;
    RowStream s;
    int rows = 0;
    std::atomic<int64_t> written{0};  // cells computed
};

TEST(RowPool, RowsComeInOrderAndAStopLeavesTheRowsOfAOneCoreRun) {
    struct Case {
        int width, height;
    };
    // The sizes reach from a single cell to 32767 in either direction, so both very long rows and
    // very many rows are covered.
    const Case sizes[] = {{1, 1}, {3, 5}, {32767, 2}, {4, 32767}, {5000, 40}, {2049, 3}, {1025, 700}};
    for (int threads : {1, 4, 0}) {
        Threads use(threads);
        for (const Case& k : sizes) {
            for (bool wholeRows : {false, true}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, " << k.width << "x" << k.height
                                                << (wholeRows ? " whole rows" : " pieces"));
                RecordingHost host;
                Program p(host);
                Streamed all(k.width, k.height, wholeRows);
                EXPECT_EQ(StreamRows(p, all.s), k.height);
                EXPECT_EQ(all.rows, k.height);
                all.ExpectPlottedAndNoMore();
                // Input is checked once per row, and the stop below relies on that.
                EXPECT_EQ(host.inputChecks.size(), static_cast<size_t>(k.height));
                // Esc at the check after row `stop`: rows 0 .. stop, then nothing more.
                const int stop = k.height / 2;
                // With height 5, stop is 2: two empty events pass the checks after rows 0 and 1,
                // Esc is taken after row 2, and StreamRows returns 3.
                host.input.assign(static_cast<size_t>(stop), InputEvent{});
                host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape});
                // The full run above used the same host, so its checks must not be counted again.
                host.inputChecks.clear();
                Streamed stopped(k.width, k.height, wholeRows);
                EXPECT_EQ(StreamRows(p, stopped.s), stop + 1);
                EXPECT_EQ(stopped.rows, stop + 1);
                stopped.ExpectPlottedAndNoMore();
                EXPECT_TRUE(p.settings.AbortRequested);
                EXPECT_EQ(host.inputChecks.size(), static_cast<size_t>(stop + 1));
            }
        }
    }
}

// A host that holds the check after row `stop` until the workers have written far
// ahead, then takes Esc.
class HoldingHost : public RecordingHost {
public:
    InputEvent TakeInput(AbortMode mode) override {
        // The checks recorded so far equal the rows already passed, so this is the check after row
        // `stop`. The wait ends after five seconds at the latest, so slow workers make the test
        // fail instead of hang.
        if (inputChecks.size() == static_cast<size_t>(stop)) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (written->load() < ahead && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape});
        }
        // The base class records the check and hands out the Esc just queued.
        return RecordingHost::TakeInput(mode);
    }
    int stop = 0;
    int64_t ahead = 0;
    // Points into the Streamed being run and must be set before StreamRows, because TakeInput
    // reads through it.
    const std::atomic<int64_t>* written = nullptr;
};

TEST(RowPool, RowsWrittenAheadOfAStopGetTheirOldCellsBack) {
    // Several threads are needed: the host blocks the calling thread, so only workers can write
    // ahead meanwhile.
    Threads use(4);
    struct Case {
        int width, height, stop;
    };
    const Case cases[] = {{3000, 200, 5}, {300, 2000, 40}, {4, 32767, 1000}, {32767, 12, 0}};
    for (const Case& k : cases) {
        for (bool wholeRows : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << k.width << "x" << k.height << (wholeRows ? " whole rows" : ""));
            HoldingHost host;
            Program p(host);
            Streamed stopped(k.width, k.height, wholeRows);
            host.stop = k.stop;
            host.written = &stopped.written;
            // For width 3000 and stop 5 this is 3000 * 13 = 39000 cells, while the six rows kept
            // hold 18000.
            host.ahead = int64_t{k.width} * (k.stop + 8);  // several rows beyond the stop
            EXPECT_EQ(StreamRows(p, stopped.s), k.stop + 1);
            // Shows that rows beyond the stop really were written; otherwise finding old cells
            // there would prove nothing.
            EXPECT_GE(stopped.written.load(), host.ahead);
            stopped.ExpectPlottedAndNoMore();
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
        Streamed wide(32767, 1, false);  // 32 pieces, each a few milliseconds
        std::atomic<int> pieces{0};
        // Taken before compute is replaced, since a wrapper that called wide.s.compute would call
        // itself.
        const auto write = wide.s.compute;
        wide.s.compute = [&](int r, int c0, int c1, uint8_t* row, int16_t* values) {
            // Slows the row to about 128 milliseconds on one thread, which leaves time for the
            // stop to be noticed between pieces.
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            write(r, c0, c1, row, values);
            ++pieces;
        };
        EXPECT_EQ(StreamRows(p, wide.s), 0) << threads;  // the row in progress is left out
        // No row was plotted, so even the pieces already computed must show the old cells.
        wide.ExpectPlottedAndNoMore();
        EXPECT_TRUE(p.settings.AbortRequested) << threads;
        EXPECT_LT(pieces.load(), 32) << threads;
        // The waiting Esc must be used up, or it would stop the next run too.
        EXPECT_TRUE(host.input.empty()) << threads;
    }
}

// A preview's worth of cheap rows is not worth waking the workers for: with the count
// left to the pool every row is computed on the calling thread.
TEST(RowPool, ASmallJobStaysOnTheCallingThread) {
    Threads use(0);
    RecordingHost host;
    Program p(host);
    for (const auto& [width, height] : {std::pair{128, 128}, std::pair{4, 2000}, std::pair{3000, 3}}) {
        Streamed job(width, height, false);
        const auto write = job.s.compute;
        std::atomic<int> elsewhere{0};
        // Taken outside the lambda, where it is sure to name the thread that calls StreamRows.
        const std::thread::id caller = std::this_thread::get_id();
        job.s.compute = [&](int r, int c0, int c1, uint8_t* row, int16_t* values) {
            if (std::this_thread::get_id() != caller) ++elsewhere;
            write(r, c0, c1, row, values);
        };
        EXPECT_EQ(StreamRows(p, job.s), height);
        EXPECT_EQ(elsewhere.load(), 0) << width << "x" << height;
        job.ExpectPlottedAndNoMore();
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
        // The one-thread pictures are the reference. This block has to end before the count is set
        // to 4, because the destructor puts the automatic count back.
        Threads use(1);
        for (int f : functions) {
            TestProgram t;
            prepare(t, f);
            GenerateRequest(t.p());
            single.push_back(t.p().images.image.pixels);
        }
    }
    Threads use(4);
    // How far the two runs overlap depends on timing, so several rounds give them more chances to
    // disturb each other.
    for (int round = 0; round < 3; ++round) {
        TestProgram a, b;
        prepare(a, functions[0]);
        prepare(b, functions[1]);
        std::thread other([&] { GenerateRequest(b.p()); });
        GenerateRequest(a.p());
        // Joined before comparing, as the other thread writes b's image until then.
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
    Streamed job(2000, 64, false);
    const auto write = job.s.compute;
    job.s.compute = [&](int r, int c0, int c1, uint8_t* row, int16_t* values) {
        // Called from inside a running job, so it must return without waiting for that job, which
        // cannot end before this piece does. The flag limits the change to one call, also across
        // the second run.
        if (r == 8 && c0 == 0 && !changed.exchange(true)) SetParallelThreads(2);
        write(r, c0, c1, row, values);
    };
    StreamRows(p, job.s);
    EXPECT_EQ(job.rows, 64);
    EXPECT_EQ(ParallelThreads(), 2);
    // The plotted callback compares each row with this count, so it starts from 0 again.
    job.rows = 0;
    StreamRows(p, job.s);  // the next run uses the new count
    EXPECT_EQ(job.rows, 64);
    job.ExpectPlottedAndNoMore();
}

TEST(RowPool, ThreadsComeFromTheAffinityMask) {
    // The mask holds the CPUs this thread may run on, which can be fewer than the machine has, so
    // the expected number comes from it.
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(AvailableCpus(), CPU_COUNT(&set));
    SetParallelThreads(0);
    EXPECT_EQ(ParallelThreads(), AvailableCpus());
}

}  // namespace
}  // namespace pixloom::test
