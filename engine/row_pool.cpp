#include "engine/row_pool.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

namespace pixloom {
namespace {

using Clock = std::chrono::steady_clock;

// The widest piece of a row computed in one go: a stop waits for at most one piece.
// Narrower rows are taken a run of them at a time, about as many cells.
constexpr int kPieceWidth = 1024;
// A row's pieces are told apart by one bit each.
constexpr int kMostPieces = 64;
// How often the calling thread, waiting for a row, asks whether a stop is waiting.
constexpr Clock::duration kStopLook = std::chrono::milliseconds(10);
// A job that would take less than this alone stays on the calling thread: waking the
// workers would cost more than it gains, and on a busy machine a preview would cost
// more CPU than one thread. The calling thread computes the first pieces for kSample
// (or a piece, if longer) to tell, and counts the processor time they took: a thread
// the system sets aside meanwhile must not make a small job look large.
constexpr std::chrono::nanoseconds kSmallJob = std::chrono::microseconds(6000);
constexpr std::chrono::nanoseconds kSample = std::chrono::microseconds(200);
// Rows computed ahead of the one plotted: at least a few pieces per thread, and as
// many as about this many bytes of room hold (a byte a cell for the old cells, a word
// a row for the pieces written). A thread the system puts aside holds up the row it
// works on; the others go on ahead meanwhile as long as there is room, and on a busy
// machine that may be several milliseconds.
constexpr int64_t kAheadBytes = int64_t{1} << 24;

// The processor time the calling thread has had.
std::chrono::nanoseconds ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// An atomic on a cache line of its own: a write to it must not make the threads that
// read their neighbours (the stream's shared state) wait for the line.
template <typename T>
struct alignas(64) OwnLine : std::atomic<T> {
    using std::atomic<T>::atomic;
};

// How a stream is cut into pieces: parts of one row (wide rows) or runs of whole rows.
struct Pieces {
    explicit Pieces(const RowStream& s) : width(s.width), height(s.height) {
        perRow = s.wholeRows ? 1 : std::min(kMostPieces, (width + kPieceWidth - 1) / kPieceWidth);
        pieceWidth = (width + perRow - 1) / perRow;
        runRows = perRow > 1 ? 1 : std::max(1, kPieceWidth / width);
        total = perRow > 1 ? int64_t{height} * perRow : (height + runRows - 1) / runRows;
        full = perRow == kMostPieces ? ~uint64_t{0} : (uint64_t{1} << perRow) - 1;
    }
    int FirstRow(int64_t i) const { return static_cast<int>(perRow > 1 ? i / perRow : i * runRows); }
    int LastRow(int64_t i) const {
        return perRow > 1 ? FirstRow(i) : static_cast<int>(std::min<int64_t>(height, (i + 1) * runRows)) - 1;
    }
    int Part(int64_t i) const { return perRow > 1 ? static_cast<int>(i % perRow) : 0; }
    int Left(int part) const { return part * pieceWidth; }
    int Right(int part) const { return std::min(width, (part + 1) * pieceWidth); }

    int width, height;
    int perRow;      // pieces in a row
    int pieceWidth;  // cells in a piece of a row
    int runRows;     // rows in a piece
    int64_t total;   // pieces in the stream
    uint64_t full;   // the bits of a row whose pieces are all written
};

}  // namespace

int StreamRows(WorkerPool& pool, const RowStream& s) {
    const int width = s.width, height = s.height;
    if (width <= 0 || height <= 0) return 0;
    const Pieces pieces(s);
    const int threads = ParallelThreads();
    const int ahead = static_cast<int>(std::min<int64_t>(
        height, threads <= 1 ? pieces.runRows
                             : std::max<int64_t>(kAheadBytes / (width + int64_t{sizeof(uint64_t)}),
                                                 int64_t{pieces.runRows} * (2 * threads + 2))));

    // Row r is written through slot r % ahead: the slot keeps the cells the row held
    // before (given back on a stop) and the bits of its pieces written so far.
    const size_t w = static_cast<size_t>(width);
    std::unique_ptr<uint8_t[]> saved(new uint8_t[w * static_cast<size_t>(ahead)]);
    std::unique_ptr<std::atomic<uint64_t>[]> done(new std::atomic<uint64_t>[static_cast<size_t>(ahead)]);
    for (int i = 0; i < ahead; ++i) done[static_cast<size_t>(i)].store(0);
    // Each thread's room for its values, on whole cache lines of its own: two threads
    // writing to one line would each wait for the other at every value.
    struct alignas(64) Line {
        int16_t v[64 / sizeof(int16_t)];
    };
    const size_t lines = (w + std::size(Line{}.v) - 1) / std::size(Line{}.v);
    std::unique_ptr<Line[]> values(new Line[lines * static_cast<size_t>(threads)]);
    auto valuesOf = [&](int thread) { return values[lines * static_cast<size_t>(thread)].v; };

    OwnLine<int64_t> next{0};   // the next piece nobody has taken
    OwnLine<int> plotted{0};    // rows plotted so far; their slots are free
    OwnLine<bool> stop{false};  // workers take no more pieces
    // Waking a thread costs more than a cheap row: the caller is woken only when the
    // row it waits for is written, and waiting workers once a quarter of the ring is
    // free.
    OwnLine<int> callerWaits{-1};  // the row the caller sleeps until, if any
    OwnLine<int> workersWaiting{0};
    const int wakeEvery = std::max(1, ahead / 4);
    std::mutex mutex;
    std::condition_variable rowReady, slotFree;

    auto slot = [&](int r) { return static_cast<size_t>(r % ahead); };
    auto computePiece = [&](int64_t i, int16_t* room) {
        const int part = pieces.Part(i);
        const int c0 = pieces.Left(part), c1 = pieces.Right(part);
        const uint64_t bit = uint64_t{1} << part;
        for (int r = pieces.FirstRow(i), last = pieces.LastRow(i); r <= last; ++r) {
            uint8_t* row = s.cells(r);
            const size_t at = slot(r);
            std::memcpy(saved.get() + w * at + static_cast<size_t>(c0), row + c0,
                        static_cast<size_t>(c1 - c0));
            s.compute(r, c0, c1, row, room);
            if ((done[at].fetch_or(bit) | bit) == pieces.full && callerWaits.load() == r) {
                std::lock_guard lock(mutex);
                rowReady.notify_one();
            }
        }
    };
    auto fits = [&](int64_t i, int plottedRows) { return pieces.LastRow(i) < plottedRows + ahead; };

    auto work = [&](int index) {
        int16_t* room = valuesOf(index);
        while (!stop.load()) {
            const int64_t i = next.fetch_add(1);
            if (i >= pieces.total) return;
            if (!fits(i, plotted.load())) {
                std::unique_lock lock(mutex);
                workersWaiting.fetch_add(1);
                slotFree.wait(lock, [&] { return stop.load() || fits(i, plotted.load()); });
                workersWaiting.fetch_sub(1);
                if (stop.load()) return;
            }
            computePiece(i, room);
        }
    };

    int16_t* callerRoom = valuesOf(threads - 1);
    // The calling thread's part of each row is what must go in order; it is kept short,
    // since narrow rows come by the hundred thousand.
    auto caller = [&] {
        // Row r is not written yet: takes pieces or waits until it is; true when a stop
        // has come in meanwhile (asked at most every kStopLook) and the abort check took
        // it.
        auto stoppedWithin = [&](int r, std::atomic<uint64_t>& written) {
            Clock::time_point looked = Clock::now();
            while (written.load() != pieces.full) {
                int64_t i = next.load();
                if (i < pieces.total && fits(i, r)) {
                    // A piece nobody has taken, this row's or one ahead with a free slot:
                    // computed here rather than sleeping (a sleeping thread may wake late).
                    if (next.compare_exchange_weak(i, i + 1)) computePiece(i, callerRoom);
                } else {
                    std::unique_lock lock(mutex);
                    callerWaits.store(r);
                    rowReady.wait_for(lock, kStopLook, [&] { return written.load() == pieces.full; });
                    callerWaits.store(-1);
                }
                if (written.load() == pieces.full) break;
                const Clock::time_point now = Clock::now();
                if (now - looked < kStopLook) continue;
                looked = now;
                if (s.stopPending() && s.aborted()) return true;
            }
            return false;
        };
        int untilWake = wakeEvery;
        size_t at = 0;  // slot(r)
        for (int r = 0; r < height; ++r, at = at + 1 == static_cast<size_t>(ahead) ? 0 : at + 1) {
            std::atomic<uint64_t>& written = done[at];
            if (written.load(std::memory_order_acquire) != pieces.full && stoppedWithin(r, written)) return;
            s.plotted(r);
            written.store(0, std::memory_order_relaxed);
            if (--untilWake > 0) {
                plotted.store(r + 1, std::memory_order_release);
            } else {
                // Workers waiting for room look at plotted, then wait: one between the two
                // is seen waiting here, or sees the new count.
                untilWake = wakeEvery;
                plotted.store(r + 1);
                if (workersWaiting.load() > 0) {
                    { std::lock_guard lock(mutex); }  // a worker between its look and its wait
                    slotFree.notify_all();
                }
            }
            if (s.aborted()) return;
        }
    };

    int helpers = threads - 1;
    if (helpers > 0 && !ParallelThreadsForced()) {
        // The first pieces, timed on this thread, tell how large the job is (the clock
        // on the wall is cheap to read after each piece, the processor time is not).
        const Clock::time_point started = Clock::now();
        const std::chrono::nanoseconds start = ThreadTime();
        int64_t sampled = 0;
        while (sampled < pieces.total && fits(sampled, 0) &&
               (sampled == 0 || Clock::now() - started < kSample)) {
            computePiece(sampled, callerRoom);
            next.store(++sampled);
        }
        if (ThreadTime() - start < kSmallJob * sampled / pieces.total) helpers = 0;
    }
    // On every way out of the caller the workers stop taking pieces.
    auto callerThenStop = [&] {
        struct StopWorkers {
            std::atomic<bool>& stop;
            std::mutex& mutex;
            std::condition_variable& slotFree;
            ~StopWorkers() {
                {
                    std::lock_guard lock(mutex);
                    stop.store(true);
                }
                slotFree.notify_all();
            }
        } stopWorkers{stop, mutex, slotFree};
        caller();
    };
    pool.Run(helpers, work, callerThenStop);

    // Stopped: the rows written ahead of the last one plotted get their old cells back.
    const int rows = plotted.load();
    for (int r = rows; r < std::min(height, rows + ahead); ++r) {
        const uint64_t written = done[slot(r)].load();
        if (written == 0) continue;
        uint8_t* row = s.cells(r);
        for (int part = 0; part < pieces.perRow; ++part) {
            if ((written >> part & 1u) == 0) continue;
            const int c0 = pieces.Left(part), c1 = pieces.Right(part);
            std::memcpy(row + c0, saved.get() + w * slot(r) + static_cast<size_t>(c0),
                        static_cast<size_t>(c1 - c0));
        }
    }
    return rows;
}

}  // namespace pixloom
