#include "generators/line_blocks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "engine/generation.h"
#include "engine/plot_pixel.h"
#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/surface.h"

namespace pixloom {
namespace {

// Below this many values a picture is made on the calling thread alone.
constexpr int64_t kSmallJob = 1 << 15;
// The bytes of one block's combined values, about.
constexpr int64_t kBlockBytes = 1 << 22;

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

// Combines a strip's values with the old pixels. Into the block's bytes, for the
// calling thread to write and show; or, where nobody watches, straight into the image,
// the old pixels then kept in the block's bytes so that a stop can put them back.
class BlockSink final : public LineSink {
public:
    BlockSink(const GlobalSettings& g, const LineJob& job, uint8_t* buffer, uint8_t* block, bool direct,
              int l0, int a0, int a1)
        : g_(g), job_(job), buffer_(buffer), block_(block), direct_(direct), l0_(l0), a0_(a0), a1_(a1) {}

    void Line(int line, const int16_t* values) override {
        uint8_t* kept = block_ + static_cast<size_t>(line - l0_) * static_cast<size_t>(job_.across) +
                        static_cast<size_t>(a0_);
        const LinePlace at = PlaceOf(job_, buffer_, line, a0_);
        const size_t n = static_cast<size_t>(a1_ - a0_);
        const One one;
        if (!direct_) {
            if (at.step == 1)
                Combine(values, at.first, one, kept, one, n);
            else
                Combine(values, at.first, at.step, kept, one, n);
            return;
        }
        if (at.step == 1) {
            std::memcpy(kept, at.first, n);
            Combine(values, kept, one, at.first, one, n);
        } else {
            for (size_t i = 0; i < n; ++i) kept[i] = at.first[i * at.step];
            Combine(values, kept, one, at.first, at.step, n);
        }
    }

private:
    // A step of one cell that the compiler knows of.
    using One = std::integral_constant<size_t, 1>;

    // out's cells = the values combined with old's cells by PlotMode.
    template <typename OldStep, typename OutStep>
    void Combine(const int16_t* values, const uint8_t* old, OldStep oldStep, uint8_t* out, OutStep outStep,
                 size_t n) const {
        if (g_.PlotMode == 0) {  // the old pixel does not count
            const int top = Wrap16(g_.ColorCount - 1);
            for (size_t i = 0; i < n; ++i) {
                const int v = values[i];
                out[i * outStep] = static_cast<uint8_t>(v < 0 ? 0 : (v > top ? top : v));
            }
            return;
        }
        for (size_t i = 0; i < n; ++i)
            out[i * outStep] = static_cast<uint8_t>(CombinePixel(g_, old[i * oldStep], values[i]));
    }

    const GlobalSettings& g_;
    const LineJob& job_;
    uint8_t* buffer_;
    uint8_t* block_;
    bool direct_;
    int l0_, a0_, a1_;
};

// The cells of a cache line.
constexpr int kLine = 64;

// Where strip s of n begins: where a cache line begins, `shift` positions past each
// multiple of 64, so that neighbouring strips never write to the same line.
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
    const size_t across = static_cast<size_t>(job.across);

    const int64_t values = static_cast<int64_t>(job.lines) * job.across;
    int strips = values < kSmallJob ? 1 : ParallelThreads() * std::max(1, job.stripsPerThread);
    strips = std::max(1, std::min(strips, job.across / std::max(1, job.minStrip)));
    const int block =
        static_cast<int>(std::clamp<int64_t>(kBlockBytes / job.across, 1, std::max(1, job.maxBlock)));
    // The strips' edges fall on the cache lines of the image's rows, or, for columns, of
    // the block's bytes; those start where the image's lines would.
    const int shift = job.columns ? 0 : (kLine - LineOffset(buffer)) % kLine;
    // Left as it comes: each strip first touches its own part.
    std::unique_ptr<uint8_t[]> storage(
        new uint8_t[across * static_cast<size_t>(std::min(block, job.lines)) + kLine]);
    uint8_t* const bytes =
        storage.get() + (kLine + (job.columns ? 0 : LineOffset(buffer)) - LineOffset(storage.get())) % kLine;

    // Where nobody watches, the order the cells change in is not seen: the strips write
    // the image themselves, and a stop puts back the lines after it.
    const bool direct = !watching;
    for (int l0 = 0; l0 < job.lines; l0 += block) {
        const int l1 = std::min(job.lines, l0 + block);
        auto run = [&](int s) {
            const int a0 = StripEdge(job.across, s, strips, shift),
                      a1 = StripEdge(job.across, s + 1, strips, shift);
            if (a0 >= a1) return;  // narrower than the cache lines it would start on
            BlockSink sink(g, job, buffer, bytes, direct, l0, a0, a1);
            job.strip(l0, l1, a0, a1, sink);
        };
        if (strips == 1)
            run(0);
        else
            RunParallel(p, strips, run);
        if (job.blockDone) job.blockDone();

        for (int l = l0; l < l1; ++l) {
            const uint8_t* line = bytes + static_cast<size_t>(l - l0) * across;
            const LinePlace at = PlaceOf(job, buffer, l, 0);
            if (direct) {
                if (!finished(l)) continue;
                // Stopped: the lines after l as they were.
                for (int k = l + 1; k < l1; ++k) {
                    const uint8_t* kept = bytes + static_cast<size_t>(k - l0) * across;
                    const LinePlace back = PlaceOf(job, buffer, k, 0);
                    for (size_t a = 0; a < across; ++a) back.first[a * back.step] = kept[a];
                }
                return l + 1;
            }
            for (size_t a = 0; a < across; ++a) at.first[a * at.step] = line[a];
            if (watching) {
                if (job.columns)
                    surface->SetColumnIndices(x0 + l, y0 + height - 1, at.first, width, job.across);
                else
                    surface->SetRowIndices(x0, y0 + height - 1 - l, at.first, job.across);
            }
            if (finished(l)) return l + 1;
        }
    }
    return job.lines;
}

}  // namespace pixloom
