#include "generators/line_blocks.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <memory>

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/generate_rows.h"
#include "engine/surface.h"

namespace pixloom {
namespace {

// Below this many values a picture is made on the calling thread alone.
constexpr int64_t kSmallJob = 1 << 15;
// The bytes of one block, about: the old pixels its lines replace are kept for a stop
// (the blocks ahead of the checks hold several).
constexpr int64_t kBlockBytes = 1 << 20;
// Blocks computed ahead of the one whose lines are being checked, at most.
constexpr int kAhead = 4;

// Where a line's values go in the image: `across` cells `step` apart from `first`.
struct LinePlace {
    uint8_t* first;
    size_t step;
};

LinePlace PlaceOf(const LineJob& job, uint8_t* buffer, int line, int a0) {
    if (job.columns)
        return {buffer + static_cast<size_t>(a0) * static_cast<size_t>(job.lines) + static_cast<size_t>(line),
                static_cast<size_t>(job.lines)};
    return {buffer + static_cast<size_t>(line) * static_cast<size_t>(job.across) + static_cast<size_t>(a0),
            1};
}

// Combines a strip's values with the old pixels straight into the image, the old
// pixels kept in the block's bytes so that a stop can put them back.
class BlockSink final : public LineSink {
public:
    BlockSink(const GlobalSettings& g, const LineJob& job, uint8_t* buffer, uint8_t* block, int l0, int a0,
              int a1)
        : g_(g), job_(job), buffer_(buffer), block_(block), l0_(l0), a0_(a0), a1_(a1) {}

    void Line(int line, const int16_t* values) override {
        uint8_t* kept = block_ + static_cast<size_t>(line - l0_) * static_cast<size_t>(job_.across) +
                        static_cast<size_t>(a0_);
        const LinePlace at = PlaceOf(job_, buffer_, line, a0_);
        const size_t n = static_cast<size_t>(a1_ - a0_);
        if (at.step == 1) {
            std::memcpy(kept, at.first, n);
            CombineCells(g_, values, kept, OneCell{}, at.first, OneCell{}, n);
        } else {
            for (size_t i = 0; i < n; ++i) kept[i] = at.first[i * at.step];
            CombineCells(g_, values, kept, OneCell{}, at.first, at.step, n);
        }
    }

private:
    const GlobalSettings& g_;
    const LineJob& job_;
    uint8_t* buffer_;
    uint8_t* block_;
    int l0_, a0_, a1_;
};

// The cells of a cache line.
constexpr int kLine = 64;

// Where strip s of n begins: where a cache line begins, `shift` positions past each
// multiple of 64, so that neighbouring strips do not write to the same line of the
// first row (nor of any row when the width is a multiple of 64).
int StripEdge(int across, int s, int n, int shift) {
    if (s <= 0) return 0;
    if (s >= n) return across;
    const int64_t at = static_cast<int64_t>(across) * s / n - shift;
    return static_cast<int>(std::clamp<int64_t>((at & ~int64_t{kLine - 1}) + shift, 0, across));
}

// How far past a cache line's start an address lies.
int LineOffset(const void* at) { return static_cast<int>(reinterpret_cast<uintptr_t>(at) % kLine); }

}  // namespace

int RunLineJob(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, const LineJob& job) {
    const GlobalSettings& g = p.settings;
    const int width = job.columns ? job.lines : job.across;
    const int height = job.columns ? job.across : job.lines;
    // After each line: the rows it finished (a line without a check of its own is
    // reported with the next), then the check.
    int unreported = 0;
    auto finished = [&](int l) {
        if (l == 0 && !job.checkFirst) return false;
        if (job.columns)
            ReportRows(p, 0, height - 1, static_cast<int>(static_cast<int64_t>(l + 1) * height / job.lines));
        else
            ReportRows(p, unreported, l);
        unreported = l + 1;
        return AbortCheck(p);
    };
    // PlotPixel writes and shows nothing without a surface or an image, or in a plot
    // mode that is none of the modes.
    if (surface == nullptr || buffer == nullptr || g.PlotMode < 0 || g.PlotMode >= kPlotKinds ||
        job.across < 1) {
        for (int l = 0; l < job.lines; ++l)
            if (finished(l)) return l + 1;
        return job.lines;
    }
    const bool watching = g.RealtimePlot && surface->ShowsPixels();
    const FinishedRows rows(watching && !job.columns, surface, buffer, x0, y0, width, height);
    const size_t across = static_cast<size_t>(job.across);

    const int64_t values = static_cast<int64_t>(job.lines) * job.across;
    const int threads = ParallelThreads();
    int wanted = values < kSmallJob ? 1 : threads * std::max(1, job.stripsPerThread);
    wanted = std::max(1, std::min(wanted, job.across / std::max(1, job.minStrip)));
    // The strips' edges fall on the cache lines of the image's rows, or, for columns, of
    // the blocks' bytes; those start where the image's lines would.
    const int shift = job.columns ? 0 : (kLine - LineOffset(buffer)) % kLine;
    std::vector<int> edges{0};
    for (int s = 1; s <= wanted; ++s) {
        const int e = StripEdge(job.across, s, wanted, shift);
        if (e > edges.back()) edges.push_back(e);  // none narrower than a cache line
    }
    const int strips = static_cast<int>(edges.size()) - 1;
    int block = static_cast<int>(std::clamp<int64_t>(kBlockBytes / job.across, 1, std::max(1, job.maxBlock)));
    if (job.neighbours)
        for (int s = 0; s < strips; ++s)
            block = std::min(block, edges[static_cast<size_t>(s) + 1] - edges[static_cast<size_t>(s)]);
    const int blocks = (job.lines + block - 1) / block;
    // Blocks computed ahead of the one checked; their bytes stay until it is.
    const int ahead = strips == 1 ? 1 : std::min(blocks, kAhead);
    const size_t slotBytes = across * static_cast<size_t>(std::min(block, job.lines));
    // Left as it comes: each strip first touches its own part.
    std::unique_ptr<uint8_t[]> storage(new uint8_t[slotBytes * static_cast<size_t>(ahead) + kLine]);
    uint8_t* const bytes =
        storage.get() + (kLine + (job.columns ? 0 : LineOffset(buffer)) - LineOffset(storage.get())) % kLine;
    auto slotOf = [&](int k) { return bytes + slotBytes * static_cast<size_t>(k % ahead); };

    // Strip s goes block by block: taken[s] blocks of it have been taken, doneTo[s]
    // finished (cache lines apart: every core writes them). Block k of strip s may
    // start once the strips it carries on from have finished block k - 1, and while k
    // is fewer than `ahead` blocks past those checked. finishedIn[k % ahead] counts the
    // strips that have finished block k; progress changes whenever any of these does.
    struct alignas(64) Strip {
        std::atomic<int> taken{0}, doneTo{0};
    };
    std::unique_ptr<Strip[]> lane(new Strip[static_cast<size_t>(strips)]);
    std::unique_ptr<std::atomic<int>[]> finishedIn(new std::atomic<int>[static_cast<size_t>(ahead)]);
    for (int i = 0; i < ahead; ++i) finishedIn[static_cast<size_t>(i)].store(0);
    auto strip = [&](int s) -> Strip& { return lane[static_cast<size_t>(s)]; };
    std::atomic<uint32_t> progress{0};
    std::atomic<int> checked{0};  // blocks whose lines have all been checked
    std::atomic<bool> stop{false};
    auto moved = [&] {
        progress.fetch_add(1);
        progress.notify_all();
    };
    // Takes a block of some strip that may start now and computes it: false when none
    // may. Strips are tried from `from` on, so that the threads spread out.
    auto computeOne = [&](int from) {
        const int limit = std::min(blocks, checked.load() + ahead);
        for (int i = 0; i < strips; ++i) {
            const int s = (from + i) % strips;
            int k = strip(s).taken.load();
            if (k >= limit) continue;
            bool ready = true;
            for (int n = std::max(0, s - 1); n <= std::min(strips - 1, s + 1) && ready; ++n)
                ready = strip(n).doneTo.load() >= k;
            if (!ready || !strip(s).taken.compare_exchange_strong(k, k + 1)) continue;
            const int l0 = k * block, l1 = std::min(job.lines, l0 + block);
            const int a0 = edges[static_cast<size_t>(s)], a1 = edges[static_cast<size_t>(s) + 1];
            BlockSink sink(g, job, buffer, slotOf(k), l0, a0, a1);
            job.strip(k, l0, l1, a0, a1, sink);
            strip(s).doneTo.store(k + 1);
            finishedIn[static_cast<size_t>(k % ahead)].fetch_add(1);
            moved();
            return true;
        }
        return false;
    };
    auto work = [&](int index) {
        const int from = static_cast<int>(static_cast<int64_t>(index + 1) * strips / threads);
        while (!stop.load()) {
            const uint32_t seen = progress.load();
            if (computeOne(from)) continue;
            if (checked.load() >= blocks || strip(strips - 1).taken.load() >= blocks) {
                // Nothing is left to take once every strip has been taken to the end.
                bool all = true;
                for (int s = 0; s < strips && all; ++s) all = strip(s).taken.load() >= blocks;
                if (all) return;
            }
            progress.wait(seen);
        }
    };

    int stoppedAt = -1;  // the line after which a stop came
    auto caller = [&] {
        for (int k = 0; k < blocks; ++k) {
            std::atomic<int>& ready = finishedIn[static_cast<size_t>(k % ahead)];
            while (ready.load() < strips) {
                // A block that may start now is computed here rather than waiting.
                const uint32_t seen = progress.load();
                if (!computeOne(0) && ready.load() < strips) progress.wait(seen);
            }
            // The block's lines are final: a watching surface is shown each whole from
            // the image, in line order, before its check (never the lines ahead, which
            // the strips may be writing already).
            const int l0 = k * block, l1 = std::min(job.lines, l0 + block);
            for (int l = l0; l < l1; ++l) {
                if (!job.columns)
                    rows.Show(l, 0, job.across);
                else if (watching)
                    surface->SetColumnIndices(x0 + l, y0 + height - 1, PlaceOf(job, buffer, l, 0).first,
                                              width, job.across);
                if (finished(l)) {
                    stoppedAt = l;
                    return;
                }
            }
            ready.store(0);
            checked.store(k + 1);
            moved();
        }
    };
    auto callerThenStop = [&] {
        // On every way out the strips stop being taken, and those waiting give up.
        struct AtExit {
            std::function<void()> f;
            ~AtExit() { f(); }
        } atExit{[&] {
            stop.store(true);
            moved();
        }};
        caller();
    };
    p.pool.Run(std::min(threads, strips) - 1, work, callerThenStop);
    if (stoppedAt < 0) return job.lines;

    // Stopped: what the strips wrote past the stopped line, as it was.
    {
        auto putBack = [&](int k, int l, int a0, int a1) {
            const uint8_t* kept = slotOf(k) + static_cast<size_t>(l - k * block) * across;
            const LinePlace at = PlaceOf(job, buffer, l, 0);
            for (int a = a0; a < a1; ++a) at.first[static_cast<size_t>(a) * at.step] = kept[a];
        };
        const int k = stoppedAt / block;
        for (int l = stoppedAt + 1; l < std::min(job.lines, (k + 1) * block); ++l)
            putBack(k, l, 0, job.across);
        for (int later = k + 1; later < std::min(blocks, k + ahead); ++later)
            for (int s = 0; s < strips; ++s) {
                if (strip(s).doneTo.load() <= later) continue;
                for (int l = later * block; l < std::min(job.lines, (later + 1) * block); ++l)
                    putBack(later, l, edges[static_cast<size_t>(s)], edges[static_cast<size_t>(s) + 1]);
            }
    }
    return stoppedAt + 1;
}

}  // namespace pixloom
