#include "generators/line_blocks.h"

#include <algorithm>
#include <cstring>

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

// Combines a strip's values with the old pixels into the block's bytes.
class BlockSink final : public LineSink {
public:
    BlockSink(const GlobalSettings& g, const LineJob& job, const uint8_t* buffer, uint8_t* block, int l0,
              int a0, int a1)
        : g_(g), job_(job), buffer_(buffer), block_(block), l0_(l0), a0_(a0), a1_(a1) {}

    void Line(int line, const int16_t* values) override {
        const size_t across = static_cast<size_t>(job_.across);
        uint8_t* out = block_ + static_cast<size_t>(line - l0_) * across + static_cast<size_t>(a0_);
        const int n = a1_ - a0_;
        if (g_.PlotMode == 0) {  // the old pixel does not count
            const int top = Wrap16(g_.ColorCount - 1);
            for (int i = 0; i < n; ++i) {
                const int v = values[i];
                out[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > top ? top : v));
            }
            return;
        }
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>(CombinePixel(g_, Old(line, a0_ + i), values[i]));
    }

private:
    int Old(int line, int a) const {
        const size_t width = static_cast<size_t>(job_.columns ? job_.lines : job_.across);
        const size_t row = static_cast<size_t>(job_.columns ? a : line);
        const size_t column = static_cast<size_t>(job_.columns ? line : a);
        return buffer_[row * width + column];
    }

    const GlobalSettings& g_;
    const LineJob& job_;
    const uint8_t* buffer_;
    uint8_t* block_;
    int l0_, a0_, a1_;
};

// Where strip s of n begins: on a multiple of 64 positions (whole cache lines of the
// block's bytes), so that neighbouring strips never write to the same line.
int StripEdge(int across, int s, int n) {
    if (s >= n) return across;
    const int64_t at = static_cast<int64_t>(across) * s / n;
    return static_cast<int>(std::min<int64_t>(across, at & ~int64_t{63}));
}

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
    std::vector<uint8_t> bytes(across * static_cast<size_t>(std::min(block, job.lines)));

    for (int l0 = 0; l0 < job.lines; l0 += block) {
        const int l1 = std::min(job.lines, l0 + block);
        auto run = [&](int s) {
            const int a0 = StripEdge(job.across, s, strips), a1 = StripEdge(job.across, s + 1, strips);
            if (a0 >= a1) return;  // narrower than the cache lines it would start on
            BlockSink sink(g, job, buffer, bytes.data(), l0, a0, a1);
            job.strip(l0, l1, a0, a1, sink);
        };
        if (strips == 1)
            run(0);
        else
            RunParallel(p, strips, run);
        if (job.blockDone) job.blockDone();

        for (int l = l0; l < l1; ++l) {
            const uint8_t* line = bytes.data() + static_cast<size_t>(l - l0) * across;
            if (job.columns) {
                uint8_t* cell = buffer + static_cast<size_t>(l);
                for (size_t a = 0; a < across; ++a, cell += static_cast<size_t>(width)) *cell = line[a];
            } else {
                std::memcpy(buffer + static_cast<size_t>(l) * across, line, across);
            }
            if (watching) {
                for (int a = 0; a < job.across; ++a) {
                    const uint8_t v = line[a];
                    if (job.columns)
                        surface->SetPixelIndex(x0 + l, y0 + height - 1 - a, v);
                    else
                        surface->SetPixelIndex(x0 + a, y0 + height - 1 - l, v);
                }
            }
            if (finished(l)) return l + 1;
        }
    }
    return job.lines;
}

}  // namespace pixloom
