#include "generators/line_blocks.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <memory>

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "engine/scratch_block.h"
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

// The checks after each line: the rows it finished reported (a line without a check of
// its own is reported with the next), then AbortCheck.
class LineChecks {
public:
    LineChecks(Program& p, const LineJob& job)
        : p_(p), job_(job), height_(job.columns ? job.across : job.lines) {}

    // Line l is done: true when the abort check says stop.
    bool After(int l) {
        if (l == 0 && !job_.checkFirst) return false;
        if (job_.columns)
            ReportRows(p_, 0, height_ - 1,
                       static_cast<int>(static_cast<int64_t>(l + 1) * height_ / job_.lines));
        else
            ReportRows(p_, unreported_, l);
        unreported_ = l + 1;
        return AbortCheck(p_);
    }

private:
    Program& p_;
    const LineJob& job_;
    const int height_;
    int unreported_ = 0;
};

// One run of a job that writes the image: the strips across the lines, the blocks
// along them and the ring of slots keeping what the blocks replaced, with the steps of
// the run as its members.
class LineJobRun {
public:
    LineJobRun(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, const LineJob& job)
        : p_(p),
          g_(p.settings),
          surface_(surface),
          buffer_(buffer),
          x0_(x0),
          y0_(y0),
          job_(job),
          width_(job.columns ? job.lines : job.across),
          height_(job.columns ? job.across : job.lines),
          watching_(g_.RealtimePlot && surface->ShowsPixels()),
          rows_(watching_ && !job.columns, surface, buffer, x0, y0, width_, height_),
          across_(static_cast<size_t>(job.across)),
          threads_(ParallelThreads()),
          edges_(StripEdges()),
          strips_(static_cast<int>(edges_.size()) - 1),
          block_(BlockLines()),
          blocks_((job.lines + block_ - 1) / block_),
          ahead_(strips_ == 1 ? 1 : std::min(blocks_, kAhead)),
          slotBytes_(across_ * static_cast<size_t>(std::min(block_, job.lines))),
          // Left as it comes (the previous run's bytes, or zeros).
          storage_(slotBytes_ * static_cast<size_t>(ahead_) + kLine),
          bytes_(storage_.get() +
                 (kLine + (job.columns ? 0 : LineOffset(buffer)) - LineOffset(storage_.get())) % kLine),
          lane_(new Strip[static_cast<size_t>(strips_)]),
          finishedIn_(new std::atomic<int>[static_cast<size_t>(ahead_)]),
          checks_(p, job) {
        for (int i = 0; i < ahead_; ++i) finishedIn_[static_cast<size_t>(i)].store(0);
    }

    // Computes, shows and checks the lines; returns the lines written and checked.
    int Run() {
        p_.pool.Run(
            std::min(threads_, strips_) - 1, [this](int index) { Work(index); },
            [this] { CallerThenStop(); });
        if (stoppedAt_ < 0) return job_.lines;
        PutBackAfterStop();
        return stoppedAt_ + 1;
    }

private:
    // Where the strips begin and end. Their edges fall on the cache lines of the image's
    // rows, or, for columns, of the blocks' bytes; those start where the image's lines
    // would.
    std::vector<int> StripEdges() const {
        const int64_t values = static_cast<int64_t>(job_.lines) * job_.across;
        int wanted = values < kSmallJob ? 1 : threads_ * std::max(1, job_.stripsPerThread);
        wanted = std::max(1, std::min(wanted, job_.across / std::max(1, job_.minStrip)));
        const int shift = job_.columns ? 0 : (kLine - LineOffset(buffer_)) % kLine;
        std::vector<int> edges{0};
        for (int s = 1; s <= wanted; ++s) {
            const int e = StripEdge(job_.across, s, wanted, shift);
            if (e > edges.back()) edges.push_back(e);  // none narrower than a cache line
        }
        return edges;
    }

    // Lines per block: about kBlockBytes, and no more than the narrowest strip is wide
    // where strips read their neighbours'.
    int BlockLines() const {
        int block =
            static_cast<int>(std::clamp<int64_t>(kBlockBytes / job_.across, 1, std::max(1, job_.maxBlock)));
        if (job_.neighbours)
            for (int s = 0; s < strips_; ++s)
                block = std::min(block, edges_[static_cast<size_t>(s) + 1] - edges_[static_cast<size_t>(s)]);
        return block;
    }

    // Strip s goes block by block: taken blocks of it have been taken, doneTo finished
    // (cache lines apart: every core writes them). Block k of strip s may start once the
    // strips it carries on from have finished block k - 1, and while k is fewer than
    // `ahead` blocks past those checked. finishedIn[k % ahead] counts the strips that
    // have finished block k; progress changes whenever any of these does.
    struct alignas(64) Strip {
        std::atomic<int> taken{0}, doneTo{0};
    };
    Strip& StripAt(int s) { return lane_[static_cast<size_t>(s)]; }
    uint8_t* SlotOf(int k) { return bytes_ + slotBytes_ * static_cast<size_t>(k % ahead_); }

    void Moved() {
        progress_.fetch_add(1);
        progress_.notify_all();
    }

    // Takes a block of some strip that may start now and computes it: false when none
    // may. Strips are tried from `from` on, so that the threads spread out.
    bool ComputeOne(int from) {
        const int limit = std::min(blocks_, checked_.load() + ahead_);
        for (int i = 0; i < strips_; ++i) {
            const int s = (from + i) % strips_;
            int k = StripAt(s).taken.load();
            if (k >= limit) continue;
            bool ready = true;
            for (int n = std::max(0, s - 1); n <= std::min(strips_ - 1, s + 1) && ready; ++n)
                ready = StripAt(n).doneTo.load() >= k;
            if (!ready || !StripAt(s).taken.compare_exchange_strong(k, k + 1)) continue;
            const int l0 = k * block_, l1 = std::min(job_.lines, l0 + block_);
            const int a0 = edges_[static_cast<size_t>(s)], a1 = edges_[static_cast<size_t>(s) + 1];
            BlockSink sink(g_, job_, buffer_, SlotOf(k), l0, a0, a1);
            job_.strip(k, l0, l1, a0, a1, sink);
            StripAt(s).doneTo.store(k + 1);
            finishedIn_[static_cast<size_t>(k % ahead_)].fetch_add(1);
            Moved();
            return true;
        }
        return false;
    }

    // A worker: computes blocks until every strip has been taken to the end or the run
    // stops, waiting for progress when none may start.
    void Work(int index) {
        const int from = static_cast<int>(static_cast<int64_t>(index + 1) * strips_ / threads_);
        while (!stop_.load()) {
            const uint32_t seen = progress_.load();
            if (ComputeOne(from)) continue;
            if (checked_.load() >= blocks_ || StripAt(strips_ - 1).taken.load() >= blocks_) {
                // Nothing is left to take once every strip has been taken to the end.
                bool all = true;
                for (int s = 0; s < strips_ && all; ++s) all = StripAt(s).taken.load() >= blocks_;
                if (all) return;
            }
            progress_.wait(seen);
        }
    }

    // Block k is not finished by every strip: computes blocks here or waits until it is.
    void WaitForBlock(std::atomic<int>& ready) {
        while (ready.load() < strips_) {
            // A block that may start now is computed here rather than waiting.
            const uint32_t seen = progress_.load();
            if (!ComputeOne(0) && ready.load() < strips_) progress_.wait(seen);
        }
    }

    // The calling thread: each block once its lines are final, shown to a watching
    // surface each whole from the image, in line order, before its check (never the
    // lines ahead, which the strips may be writing already).
    void ShowAndCheckBlocks() {
        for (int k = 0; k < blocks_; ++k) {
            std::atomic<int>& ready = finishedIn_[static_cast<size_t>(k % ahead_)];
            WaitForBlock(ready);
            const int l0 = k * block_, l1 = std::min(job_.lines, l0 + block_);
            for (int l = l0; l < l1; ++l) {
                if (!job_.columns)
                    rows_.Show(l, 0, job_.across);
                else if (watching_)
                    surface_->SetColumnIndices(x0_ + l, y0_ + height_ - 1, PlaceOf(job_, buffer_, l, 0).first,
                                               width_, job_.across);
                if (checks_.After(l)) {
                    stoppedAt_ = l;
                    return;
                }
            }
            ready.store(0);
            checked_.store(k + 1);
            Moved();
        }
    }

    // On every way out the strips stop being taken, and those waiting give up.
    void CallerThenStop() {
        struct AtExit {
            LineJobRun& run;
            ~AtExit() {
                run.stop_.store(true);
                run.Moved();
            }
        } atExit{*this};
        ShowAndCheckBlocks();
    }

    // Stopped: what the strips wrote past the stopped line, as it was.
    void PutBackAfterStop() {
        auto putBack = [&](int k, int l, int a0, int a1) {
            const uint8_t* kept = SlotOf(k) + static_cast<size_t>(l - k * block_) * across_;
            const LinePlace at = PlaceOf(job_, buffer_, l, 0);
            for (int a = a0; a < a1; ++a) at.first[static_cast<size_t>(a) * at.step] = kept[a];
        };
        const int k = stoppedAt_ / block_;
        for (int l = stoppedAt_ + 1; l < std::min(job_.lines, (k + 1) * block_); ++l)
            putBack(k, l, 0, job_.across);
        for (int later = k + 1; later < std::min(blocks_, k + ahead_); ++later)
            for (int s = 0; s < strips_; ++s) {
                if (StripAt(s).doneTo.load() <= later) continue;
                for (int l = later * block_; l < std::min(job_.lines, (later + 1) * block_); ++l)
                    putBack(later, l, edges_[static_cast<size_t>(s)], edges_[static_cast<size_t>(s) + 1]);
            }
    }

    Program& p_;
    const GlobalSettings& g_;
    Surface* const surface_;
    uint8_t* const buffer_;
    const int x0_, y0_;
    const LineJob& job_;
    const int width_, height_;
    const bool watching_;
    const FinishedRows rows_;
    const size_t across_;
    const int threads_;
    const std::vector<int> edges_;
    const int strips_;
    const int block_;
    const int blocks_;
    // Blocks computed ahead of the one checked; their bytes stay until it is.
    const int ahead_;
    const size_t slotBytes_;
    ScratchBlock storage_;
    uint8_t* const bytes_;
    std::unique_ptr<Strip[]> lane_;
    std::unique_ptr<std::atomic<int>[]> finishedIn_;
    LineChecks checks_;
    std::atomic<uint32_t> progress_{0};
    std::atomic<int> checked_{0};  // blocks whose lines have all been checked
    std::atomic<bool> stop_{false};
    int stoppedAt_ = -1;  // the line after which a stop came
};

}  // namespace

int RunLineJob(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, const LineJob& job) {
    const GlobalSettings& g = p.settings;
    // PlotPixel writes and shows nothing without a surface or an image, or in a plot
    // mode that is none of the modes: the lines are only checked.
    if (surface == nullptr || buffer == nullptr || g.PlotMode < 0 || g.PlotMode >= kPlotKinds ||
        job.across < 1) {
        LineChecks checks(p, job);
        for (int l = 0; l < job.lines; ++l)
            if (checks.After(l)) return l + 1;
        return job.lines;
    }
    return LineJobRun(p, surface, buffer, x0, y0, job).Run();
}

}  // namespace pixloom
