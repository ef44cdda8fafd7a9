#include "engine/row_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace pixloom {
namespace {

using Clock = std::chrono::steady_clock;

// The widest piece of a row computed in one go: a stop waits for at most one piece.
constexpr int kPieceWidth = 1024;
// How often the calling thread, waiting for a row, asks whether a stop is waiting.
constexpr Clock::duration kStopLook = std::chrono::milliseconds(10);
// A job that would take less than this alone stays on the calling thread: waking the
// workers would cost more than it gains, and on a busy machine a preview would cost
// more CPU than one thread. The calling thread computes the first pieces
// for kSample (or a piece, if longer) to tell.
constexpr Clock::duration kSmallJob = std::chrono::microseconds(6000);
constexpr Clock::duration kSample = std::chrono::microseconds(200);
// Rows computed ahead of the one plotted: at least a few per thread, at most about
// this many pixels.
constexpr int64_t kAheadPixels = int64_t{1} << 20;

}  // namespace

int StreamRows(Program& p, const RowStream& s) {
    const int width = s.width, height = s.height;
    if (width <= 0 || height <= 0) return 0;
    const int pieces = s.wholeRows ? 1 : (width + kPieceWidth - 1) / kPieceWidth;  // per row
    const int pieceWidth = (width + pieces - 1) / pieces;
    const int64_t total = int64_t{height} * pieces;
    const int threads = ParallelThreads();
    const int ahead = threads <= 1 ? 1
                                   : static_cast<int>(std::min<int64_t>(
                                         height, std::max<int64_t>(kAheadPixels / width, 2 * threads + 2)));

    // Row r is computed into slot r % ahead; done counts its finished pieces.
    const size_t w = static_cast<size_t>(width);
    std::vector<int16_t> ring(w * static_cast<size_t>(ahead));
    std::unique_ptr<std::atomic<int>[]> done(new std::atomic<int>[static_cast<size_t>(ahead)]);
    for (int i = 0; i < ahead; ++i) done[static_cast<size_t>(i)].store(0);
    std::atomic<int64_t> next{0};   // the next piece nobody has taken
    std::atomic<int> plotted{0};    // rows plotted so far; their slots are free
    std::atomic<bool> stop{false};  // workers take no more pieces
    // Waking a thread costs more than a cheap row: the caller is woken only when it
    // waits, and waiting workers once a quarter of the ring is free.
    std::atomic<bool> callerWaits{false};
    int workersWaiting = 0;  // under mutex
    const int wakeEvery = std::max(1, ahead / 4);
    std::mutex mutex;
    std::condition_variable rowReady, slotFree;

    auto slotRow = [&](int r) { return ring.data() + w * static_cast<size_t>(r % ahead); };
    auto doneOf = [&](int r) -> std::atomic<int>& { return done[static_cast<size_t>(r % ahead)]; };
    auto computePiece = [&](int64_t i) {
        const int r = static_cast<int>(i / pieces);
        const int c0 = static_cast<int>(i % pieces) * pieceWidth;
        s.compute(r, c0, std::min(width, c0 + pieceWidth), slotRow(r));
        if (doneOf(r).fetch_add(1) + 1 == pieces && callerWaits.load()) {
            std::lock_guard lock(mutex);
            rowReady.notify_one();
        }
    };

    auto work = [&](int) {
        while (!stop.load()) {
            const int64_t i = next.fetch_add(1);
            if (i >= total) return;
            const int r = static_cast<int>(i / pieces);
            if (r >= plotted.load() + ahead) {
                std::unique_lock lock(mutex);
                ++workersWaiting;
                slotFree.wait(lock, [&] { return stop.load() || r < plotted.load() + ahead; });
                --workersWaiting;
                if (stop.load()) return;
            }
            computePiece(i);
        }
    };

    auto caller = [&] {
        Clock::time_point looked = Clock::now();
        // While row r is not ready: true when a stop has come in (asked at most every
        // kStopLook) and the abort check took it.
        auto stoppedWithin = [&] {
            const Clock::time_point now = Clock::now();
            if (now - looked < kStopLook) return false;
            looked = now;
            return p.host.StopPending() && AbortCheck(p);
        };
        for (int r = 0; r < height; ++r) {
            std::atomic<int>& ready = doneOf(r);
            while (ready.load() < pieces) {
                int64_t i = next.load();
                if (i < total && i / pieces < int64_t{r} + ahead) {
                    // A piece nobody has taken, this row's or one ahead with a free slot:
                    // computed here rather than sleeping (a sleeping thread may wake late).
                    if (next.compare_exchange_weak(i, i + 1)) computePiece(i);
                } else {
                    std::unique_lock lock(mutex);
                    callerWaits.store(true);
                    rowReady.wait_for(lock, kStopLook, [&] { return ready.load() >= pieces; });
                    callerWaits.store(false);
                }
                if (ready.load() < pieces && stoppedWithin()) return;
            }
            s.plot(r, slotRow(r));
            ready.store(0);
            bool wake;
            {
                std::lock_guard lock(mutex);
                plotted.store(r + 1);
                wake = workersWaiting > 0 && (r + 1) % wakeEvery == 0;
            }
            if (wake) slotFree.notify_all();
            ReportRows(p, r + s.firstRow, r + s.firstRow);
            if (AbortCheck(p)) return;
            looked = Clock::now();
        }
    };

    int helpers = threads - 1;
    if (helpers > 0 && !ParallelThreadsForced()) {
        // The first pieces, timed on this thread, tell how large the job is.
        const int64_t most = std::min<int64_t>(total, int64_t{ahead} * pieces);
        const Clock::time_point start = Clock::now();
        Clock::duration spent{};
        int64_t sampled = 0;
        while (sampled < most && spent < kSample) {
            computePiece(next.fetch_add(1));
            ++sampled;
            spent = Clock::now() - start;
        }
        if (spent < kSmallJob * sampled / total) helpers = 0;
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
    p.pool.Run(helpers, work, callerThenStop);
    return plotted.load();
}

}  // namespace pixloom
