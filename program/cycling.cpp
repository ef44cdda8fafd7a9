/*
 * Rotates the palette table by one entry per frame and lets the entry left free wander in red,
 * green and blue. StartCycling claims the run and draws a target per channel, CycleStep shifts and
 * steps, and StopCycling gives the cursor back. CyclingActive says that frames may go on, while
 * cyclingRun says that a run still has to be ended.
 */
#include "program/cycling.h"

#include <algorithm>

#include "program/check_marks.h"
#include "program/generation.h"
#include "program/program.h"
#include "program/program_palette.h"

namespace pixloom {
namespace {

// The target lies 0 to 124 above from, modulo 256: from 200 with a draw of 100 it is 44, so the
// sign is negative and the walk goes down.
int DrawTarget(SharedRandom& random, int from) { return (from + random.Next() % 125) % 256; }

void StartWalk(CycleWalk& w, SharedRandom& random, int from) {
    w.target = DrawTarget(random, from);
    w.sign = w.target - from;
}

// The wrap at 256 lets a walk arrive even when its sign points away from the target, as can happen
// in a reverse run, which steps entry 0 although the walks started from the last entry.
uint8_t Step(CycleWalk& w, SharedRandom& random, uint8_t value) {
    int v = value;
    if (v == w.target) StartWalk(w, random, v);
    v += w.sign < 0 ? -1 : 1;
    return static_cast<uint8_t>(v & 0xFF);
}

void CopyColour(std::vector<PaletteEntry>& t, int to, int from) {
    t[static_cast<size_t>(to)].red = t[static_cast<size_t>(from)].red;
    t[static_cast<size_t>(to)].green = t[static_cast<size_t>(from)].green;
    t[static_cast<size_t>(to)].blue = t[static_cast<size_t>(from)].blue;
}

}  // namespace

bool StartCycling(Program& p, int pointerX, bool shift) {
    PaletteState& palette = p.palette;
    if (p.settings.Generating || palette.CyclingActive || palette.cyclingRun) return false;
    p.settings.PaletteType = Setting(PaletteKind::Custom);
    UpdateCheckMarks(p);
    const int n = UsableEntries(p);
    if (n == 0) return false;  // nothing to rotate
    palette.CyclingDelay = static_cast<int16_t>(pointerX);
    palette.CyclingReverse = shift;
    palette.CyclingActive = true;
    palette.cyclingRun = true;
    p.host.PushBusyCursor();
    // The walks start from the last entry whichever way the colours travel.
    const PaletteEntry last = palette.table[static_cast<size_t>(n - 1)];
    StartWalk(palette.cycleWalks[0], p.random, last.red);
    StartWalk(palette.cycleWalks[1], p.random, last.green);
    StartWalk(palette.cycleWalks[2], p.random, last.blue);
    return true;
}

bool CycleStep(Program& p) {
    PaletteState& palette = p.palette;
    if (!palette.cyclingRun || !palette.CyclingActive) return false;
    const int n = UsableEntries(p);
    if (n > 0) {
        std::vector<PaletteEntry>& t = palette.table;
        int fresh;
        if (!palette.CyclingReverse) {
            // Ascending order reads each entry before it is overwritten; the reverse run needs
            // descending order for the same reason.
            for (int i = 0; i <= n - 2; ++i) CopyColour(t, i, i + 1);
            fresh = n - 1;
        } else {
            for (int i = n - 1; i >= 1; --i) CopyColour(t, i, i - 1);
            fresh = 0;
        }
        PaletteEntry& e = t[static_cast<size_t>(fresh)];
        e.red = Step(palette.cycleWalks[0], p.random, e.red);
        e.green = Step(palette.cycleWalks[1], p.random, e.green);
        e.blue = Step(palette.cycleWalks[2], p.random, e.blue);
    }
    p.host.ShowCycleFrame();
    return true;
}

void StopCycling(Program& p) {
    PaletteState& palette = p.palette;
    // Cleared even without a run. When a key has already cleared it, cyclingRun still makes sure
    // the cursor is popped exactly once.
    palette.CyclingActive = false;
    if (!palette.cyclingRun) return;
    palette.cyclingRun = false;
    p.host.PopBusyCursor();
}

void CyclePalette(Program& p) {
    PaletteState& palette = p.palette;
    while (CycleStep(p)) {
        // The delay is read after the abort check, so a change made during the check counts for
        // this very wait.
        const bool stop = AbortCheck(p) || !palette.CyclingActive;
        if (palette.CyclingDelay > 0) p.host.CyclingWait(palette.CyclingDelay);
        if (stop) break;
    }
    StopCycling(p);
}

}  // namespace pixloom
