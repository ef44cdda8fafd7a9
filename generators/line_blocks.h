// Pictures made line by line (rows, or columns) where each line takes a fixed number
// of random numbers and may carry values on to the next: Static, Streaks and Waterfall.
//
// The lines go in blocks, and each block in strips across the lines, computed on
// several cores, each strip starting the shared generator where a one-core run would
// be at its first value (a jump ahead); the values are combined with the old pixels
// by PlotMode. A strip of a block waits only for the strips of the block before that
// it carries on from (its own and its neighbours), not for the whole block, so the
// cores go on to the next blocks while a late one finishes. The strips write the
// image themselves and keep the pixels they replace. The calling thread, once every
// strip has finished a block, shows a watching surface the block's lines one after
// another, in order, each whole from the image, and runs AbortCheck after each; a stop
// puts back the lines after it as they were. So the image, what a surface sees, the
// abort checks and where a stop leaves the image are those of a one-core run.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace pixloom {

struct Program;
class Surface;

// Where a strip hands over its values: one call per line, in line order, with the
// values of positions a0 .. a1 - 1 of that line.
class LineSink {
public:
    virtual void Line(int line, const int16_t* values) = 0;

protected:
    ~LineSink() = default;
};

struct LineJob {
    int lines = 0;           // in the order they are written
    int across = 0;          // values per line
    bool columns = false;    // lines are columns (each from row 0 up), not rows
    bool checkFirst = true;  // AbortCheck after line 0 as well
    int maxBlock = 256;      // lines per block at most
    int minStrip = 16;       // positions per strip at least
    // Strips per thread: more than one lets the other threads share out the work of
    // one that the system holds back; a strip that works out values of its
    // neighbours' again (Waterfall) wants few.
    int stripsPerThread = 4;
    // True when a strip reads, of what the block before left, up to as many positions
    // on either side of its own as the block has lines: its neighbours' then. Blocks
    // are then no longer than the narrowest strip is wide.
    bool neighbours = false;
    // Computes lines l0 .. l1 - 1 (block number `block`) over positions a0 .. a1 - 1,
    // in line order. Strips of one block run at the same time, and so may those of
    // the next blocks once the strips of the block before them that they carry on from
    // have finished; each must only write what is its own. What a block hands on to
    // the next is best kept by the block's number, two apart (block % 2).
    std::function<void(int block, int l0, int l1, int a0, int a1, LineSink& sink)> strip;
};

// Runs the job; returns the lines written and checked: all of them, or those up to and
// including the one after which AbortCheck reported a stop. Without a surface or an
// image nothing is computed or written; the abort checks still run.
int RunLineJob(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, const LineJob& job);

}  // namespace pixloom
