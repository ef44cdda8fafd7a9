/*
 * Shifts the palette's colours by one entry per frame while the entry at the trailing end changes
 * by one step in each component. StartCycling takes its settings from the palette state and raises
 * CyclingActive, then CyclePalette loops until the abort check or a cleared CyclingActive ends it.
 * Three walks, one per component, carry their targets from frame to frame.
 */
#include "palette/cycling.h"

#include <algorithm>

#include "engine/check_marks.h"
#include "engine/generation.h"
#include "engine/program.h"
#include "palette/palette_table.h"

namespace pixloom {
namespace {

// One colour component of the fresh entry: where it is heading and which way.
struct Walk {
    int target = 0;
    int sign = 0;  // negative: down; zero or positive: up
};

int DrawTarget(SharedRandom& random, int from) { return (from + random.Next() % 125) % 256; }

void StartWalk(Walk& w, SharedRandom& random, int from) {
    w.target = DrawTarget(random, from);
    w.sign = w.target - from;
}

// A walk at its target draws the next one before moving, so each call changes the value by one.
// From 200, a draw of 100 gives target 300 % 256 = 44 and sign -156, so the walk goes down. A draw
// of 0 gives sign 0 and a full turn of 256 steps up, which the wrap at 255 makes possible.
uint8_t Step(Walk& w, SharedRandom& random, uint8_t value) {
    int v = value;
    if (v == w.target) StartWalk(w, random, v);
    v += w.sign < 0 ? -1 : 1;
    return static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

void StartCycling(Program& p) {
    if (p.settings.Generating || p.palette.CyclingActive) return;
    p.settings.PaletteType = Setting(PaletteKind::Custom);
    UpdateCheckMarks(p);
    p.palette.CyclingDelay = static_cast<int16_t>(p.palette.PointerX);
    p.palette.CyclingReverse = p.palette.ShiftHeld;
    // Must be set before the loop, which would otherwise end after its first frame.
    p.palette.CyclingActive = true;
    CyclePalette(p);
}

void CyclePalette(Program& p) {
    PaletteState& palette = p.palette;
    if (UsableEntries(p) == 0) {  // nothing to rotate
        palette.CyclingActive = false;
        return;
    }
    p.host.PushBusyCursor();

    // The walks start from the last entry whichever way the colours travel.
    const PaletteEntry last = palette.table[static_cast<size_t>(UsableEntries(p) - 1)];
    Walk red, green, blue;
    StartWalk(red, p.random, last.red);
    StartWalk(green, p.random, last.green);
    StartWalk(blue, p.random, last.blue);

    for (;;) {
        const int n = UsableEntries(p);
        if (n > 0) {
            std::vector<PaletteEntry>& t = palette.table;
            auto copyColour = [&t](int to, int from) {
                t[static_cast<size_t>(to)].red = t[static_cast<size_t>(from)].red;
                t[static_cast<size_t>(to)].green = t[static_cast<size_t>(from)].green;
                t[static_cast<size_t>(to)].blue = t[static_cast<size_t>(from)].blue;
            };
            int fresh;
            if (!palette.CyclingReverse) {
                // Ascending order reads each entry before it is overwritten: A B C becomes B C C,
                // and the last C then takes its step. The reverse direction needs descending order
                // for the same reason.
                for (int i = 0; i <= n - 2; ++i) copyColour(i, i + 1);
                fresh = n - 1;
            } else {
                for (int i = n - 1; i >= 1; --i) copyColour(i, i - 1);
                fresh = 0;
            }
            PaletteEntry& e = t[static_cast<size_t>(fresh)];
            e.red = Step(red, p.random, e.red);
            e.green = Step(green, p.random, e.green);
            e.blue = Step(blue, p.random, e.blue);
        }
        p.host.ShowCycleFrame();

        // AbortCheck comes first so that it runs on every frame; the last frame still gets its
        // wait.
        const bool stop = AbortCheck(p) || !palette.CyclingActive;
        if (palette.CyclingDelay > 0) p.host.CyclingWait(palette.CyclingDelay);
        if (stop) break;
    }

    palette.CyclingActive = false;
    p.host.PopBusyCursor();
}

}  // namespace pixloom
