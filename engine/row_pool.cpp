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

#include "engine/scratch_block.h"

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
// many as this many bytes of old cells hold. A thread the system puts aside holds up
// the row it works on; the others go on ahead meanwhile as long as there is room, and
// on a busy machine that may be several milliseconds: 4 MiB is about a thousand rows
// of 4096, 3 ms or more of 14 threads' work for the cheapest generators. A larger ring
// costs the first generation of a process its faults and every generation its copy
// out of the cache; the old cells fill whole huge pages (the words that tell which
// pieces of a row are written lie apart), so the ring is faulted in a page or two.
constexpr int64_t kAheadBytes = int64_t{4} << 20;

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

// One run of StreamRows: the pieces, the ring of slots the rows are written through,
// and the threads' shared counters, with the steps of the run as its members.
class RowStreamRun {
public:
    RowStreamRun(WorkerPool& pool, const RowStream& s)
        : pool_(pool),
          s_(s),
          pieces_(s),
          threads_(ParallelThreads()),
          ahead_(Ahead(pieces_, threads_, s.width, s.height)),
          w_(static_cast<size_t>(s.width)),
          saved_(w_ * static_cast<size_t>(ahead_)),
          done_(new std::atomic<uint64_t>[static_cast<size_t>(ahead_)]),
          lines_((w_ + std::size(Line{}.v) - 1) / std::size(Line{}.v)),
          values_(new Line[lines_ * static_cast<size_t>(threads_)]),
          wakeEvery_(std::max(1, ahead_ / 4)) {
        for (int i = 0; i < ahead_; ++i) done_[static_cast<size_t>(i)].store(0);
    }

    // Computes and plots the rows; returns the rows plotted.
    int Run() {
        const int helpers = Helpers();
        pool_.Run(
            helpers, [this](int index) { Work(index); }, [this] { CallerThenStop(); });
        return GiveBackUnplotted();
    }

private:
    // Rows computed ahead of the one plotted: at least a few pieces per thread, and as
    // many as kAheadBytes of room hold.
    static int Ahead(const Pieces& pieces, int threads, int width, int height) {
        return static_cast<int>(std::min<int64_t>(
            height, threads <= 1 ? pieces.runRows
                                 : std::max<int64_t>(kAheadBytes / width,
                                                     int64_t{pieces.runRows} * (2 * threads + 2))));
    }

    // Row r is written through slot r % ahead: the slot keeps the cells the row held
    // before (given back on a stop) and the bits of its pieces written so far.
    size_t Slot(int r) const { return static_cast<size_t>(r % ahead_); }
    // Piece i may be written now that plottedRows rows are plotted: its rows have slots.
    bool Fits(int64_t i, int plottedRows) const { return pieces_.LastRow(i) < plottedRows + ahead_; }
    // Each thread's room for its values.
    int16_t* ValuesOf(int thread) { return values_[lines_ * static_cast<size_t>(thread)].v; }

    // Computes piece i into the picture, keeping the cells it covers in their slots, and
    // wakes the caller when the row it waits for is complete.
    void ComputePiece(int64_t i, int16_t* room) {
        const int part = pieces_.Part(i);
        const int c0 = pieces_.Left(part), c1 = pieces_.Right(part);
        const uint64_t bit = uint64_t{1} << part;
        const bool parts = pieces_.perRow > 1;
        const int first = pieces_.FirstRow(i), last = pieces_.LastRow(i);
        for (int r = first; r <= last; ++r) {
            uint8_t* row = s_.cells(r);
            const size_t at = Slot(r);
            std::memcpy(saved_.get() + w_ * at + static_cast<size_t>(c0), row + c0,
                        static_cast<size_t>(c1 - c0));
            s_.compute(r, c0, c1, row, room);
            if (parts && (done_[at].fetch_or(bit) | bit) == pieces_.full) WakeCallerFor(r, r);
        }
        if (parts) return;
        // A run of whole rows is this thread's alone: its rows are marked written
        // together once it is done, each by a store rather than by a locked change of a
        // word that the other threads and the caller use (narrow rows come by the hundred
        // thousand). The stores and the look at which row the caller waits for are in one
        // order with the caller's setting of that row and its look at the marks, so one
        // of the two sees the other.
        for (int r = first; r <= last; ++r) done_[Slot(r)].store(pieces_.full);
        WakeCallerFor(first, last);
    }

    // Wakes the caller if it sleeps until one of rows first .. last is written.
    void WakeCallerFor(int first, int last) {
        const int waits = callerWaits_.load();
        if (waits < first || waits > last) return;
        std::lock_guard lock(mutex_);
        rowReady_.notify_one();
    }

    // A worker: takes pieces in order until there are none or the run stops, waiting
    // while the piece it took has no free slot.
    void Work(int index) {
        int16_t* room = ValuesOf(index);
        while (!stop_.load()) {
            const int64_t i = next_.fetch_add(1);
            if (i >= pieces_.total) return;
            if (!Fits(i, plotted_.load())) {
                std::unique_lock lock(mutex_);
                workersWaiting_.fetch_add(1);
                slotFree_.wait(lock, [&] { return stop_.load() || Fits(i, plotted_.load()); });
                workersWaiting_.fetch_sub(1);
                if (stop_.load()) return;
            }
            ComputePiece(i, room);
        }
    }

    // Row r is not written yet: takes pieces or waits until it is; true when a stop has
    // come in meanwhile (asked at most every kStopLook) and the abort check took it.
    bool StoppedWithin(int r, std::atomic<uint64_t>& written) {
        int16_t* room = ValuesOf(threads_ - 1);
        Clock::time_point looked = Clock::now();
        while (written.load() != pieces_.full) {
            int64_t i = next_.load();
            if (i < pieces_.total && Fits(i, r)) {
                // A piece nobody has taken, this row's or one ahead with a free slot:
                // computed here rather than sleeping (a sleeping thread may wake late).
                if (next_.compare_exchange_weak(i, i + 1)) ComputePiece(i, room);
            } else {
                std::unique_lock lock(mutex_);
                callerWaits_.store(r);
                rowReady_.wait_for(lock, kStopLook, [&] { return written.load() == pieces_.full; });
                callerWaits_.store(-1);
            }
            if (written.load() == pieces_.full) break;
            const Clock::time_point now = Clock::now();
            if (now - looked < kStopLook) continue;
            looked = now;
            if (s_.stopPending() && s_.aborted()) return true;
        }
        return false;
    }

    // Row r is plotted: its slot is free. Waking a thread costs more than a cheap row:
    // waiting workers are woken once a quarter of the ring is free.
    void FreeSlot(int r, int& untilWake) {
        if (--untilWake > 0) {
            plotted_.store(r + 1, std::memory_order_release);
            return;
        }
        // Workers waiting for room look at plotted, then wait: one between the two is
        // seen waiting here, or sees the new count.
        untilWake = wakeEvery_;
        plotted_.store(r + 1);
        if (workersWaiting_.load() > 0) {
            { std::lock_guard lock(mutex_); }  // a worker between its look and its wait
            slotFree_.notify_all();
        }
    }

    // The calling thread: takes the rows in order, plots each and runs the abort check.
    // Its part of each row is what must go in order; it is kept short, since narrow rows
    // come by the hundred thousand.
    void PlotInOrder() {
        int untilWake = wakeEvery_;
        size_t at = 0;  // Slot(r)
        for (int r = 0; r < s_.height; ++r, at = at + 1 == static_cast<size_t>(ahead_) ? 0 : at + 1) {
            std::atomic<uint64_t>& written = done_[at];
            if (written.load(std::memory_order_acquire) != pieces_.full && StoppedWithin(r, written)) return;
            s_.plotted(r);
            written.store(0, std::memory_order_relaxed);
            FreeSlot(r, untilWake);
            if (s_.aborted()) return;
        }
    }

    // On every way out of the caller the workers stop taking pieces.
    void CallerThenStop() {
        struct StopWorkers {
            RowStreamRun& run;
            ~StopWorkers() {
                {
                    std::lock_guard lock(run.mutex_);
                    run.stop_.store(true);
                }
                run.slotFree_.notify_all();
            }
        } stopWorkers{*this};
        PlotInOrder();
    }

    // How many workers help the calling thread: none when the job is small. The first
    // pieces, timed on this thread, tell how large it is (the clock on the wall is cheap
    // to read after each piece, the processor time is not).
    int Helpers() {
        const int helpers = threads_ - 1;
        if (helpers <= 0 || ParallelThreadsForced()) return helpers;
        int16_t* room = ValuesOf(threads_ - 1);
        const Clock::time_point started = Clock::now();
        const std::chrono::nanoseconds start = ThreadTime();
        int64_t sampled = 0;
        while (sampled < pieces_.total && Fits(sampled, 0) &&
               (sampled == 0 || Clock::now() - started < kSample)) {
            ComputePiece(sampled, room);
            next_.store(++sampled);
        }
        return ThreadTime() - start < kSmallJob * sampled / pieces_.total ? 0 : helpers;
    }

    // Stopped: the rows written ahead of the last one plotted get their old cells back.
    // Returns the rows plotted.
    int GiveBackUnplotted() {
        const int rows = plotted_.load();
        for (int r = rows; r < std::min(s_.height, rows + ahead_); ++r) {
            const uint64_t written = done_[Slot(r)].load();
            if (written == 0) continue;
            uint8_t* row = s_.cells(r);
            for (int part = 0; part < pieces_.perRow; ++part) {
                if ((written >> part & 1u) == 0) continue;
                const int c0 = pieces_.Left(part), c1 = pieces_.Right(part);
                std::memcpy(row + c0, saved_.get() + w_ * Slot(r) + static_cast<size_t>(c0),
                            static_cast<size_t>(c1 - c0));
            }
        }
        return rows;
    }

    // Each thread's room for its values, on whole cache lines of its own: two threads
    // writing to one line would each wait for the other at every value.
    struct alignas(64) Line {
        int16_t v[64 / sizeof(int16_t)];
    };

    WorkerPool& pool_;
    const RowStream& s_;
    const Pieces pieces_;
    const int threads_;
    const int ahead_;
    const size_t w_;
    ScratchBlock saved_;
    std::unique_ptr<std::atomic<uint64_t>[]> done_;
    const size_t lines_;
    std::unique_ptr<Line[]> values_;
    const int wakeEvery_;

    OwnLine<int64_t> next_{0};   // the next piece nobody has taken
    OwnLine<int> plotted_{0};    // rows plotted so far; their slots are free
    OwnLine<bool> stop_{false};  // workers take no more pieces
    // The caller is woken only when the row it waits for is written.
    OwnLine<int> callerWaits_{-1};  // the row the caller sleeps until, if any
    OwnLine<int> workersWaiting_{0};
    std::mutex mutex_;
    std::condition_variable rowReady_, slotFree_;
};

}  // namespace

int StreamRows(WorkerPool& pool, const RowStream& s) {
    if (s.width <= 0 || s.height <= 0) return 0;
    return RowStreamRun(pool, s).Run();
}

}  // namespace pixloom
