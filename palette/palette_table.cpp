/*
 * Owns the sizing and filling of the palette table and gives bounded access to it.
 * AllocatePaletteTable comes first: it sets the table's size and may lower the caller's count, and
 * FillPalette then writes into the entries that exist. The built-in kinds are all made of linear
 * ramps from FillRamp. The fractal kinds reseed the shared random generator, so the order of their
 * draws decides the colours.
 */
#include "palette/palette_table.h"

#include <algorithm>
#include <new>

#include "engine/settings.h"
#include "engine/shared_random.h"

namespace pixloom {
namespace {

// A zero-filled table of count entries, or false when it cannot be had.
bool TryAllocate(PaletteState& palette, int count) {
    if (count < 1 || count > palette.allocationLimit) return false;
    try {
        // The new table is built before the swap, so a failed allocation leaves palette.table as
        // it was.
        std::vector<PaletteEntry>(static_cast<size_t>(count)).swap(palette.table);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void FreeTable(PaletteState& palette) {
    // Swapping with an empty vector gives the memory back, which clear() would not promise.
    std::vector<PaletteEntry>().swap(palette.table);
    palette.present = false;
}

struct Rgb {
    int16_t red, green, blue;
};

// The middle colours of the two-part ramps, PaletteType 1 .. 6.
constexpr Rgb kRampColours[6] = {
    {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}, {255, 0, 255},
};

// For blue and 256 entries, 0..127 run from black to blue and 128..255 from blue towards white.
// With an odd count the second part is one entry longer.
void TwoPartRamp(PaletteState& palette, int16_t count, Rgb c) {
    const int16_t half = static_cast<int16_t>(count / 2);
    FillRamp(palette, 0, c.red, 0, c.green, 0, c.blue, 0, half);
    FillRamp(palette, c.red, 255, c.green, 255, c.blue, 255, half, count);
}

// Gives 0..254, so a drawn component is never 255.
int16_t DrawComponent(SharedRandom& random) { return static_cast<int16_t>(random.Next() % 255); }

Rgb DrawColour(SharedRandom& random) {
    // Separate statements fix the draw order as red, green, blue; reordering them would change the
    // palette a seed gives.
    Rgb c{};
    c.red = DrawComponent(random);
    c.green = DrawComponent(random);
    c.blue = DrawComponent(random);
    return c;
}

void Fractal1(PaletteState& palette, const GlobalSettings& g, SharedRandom& random) {
    random.Seed(g.PaletteSeed);
    int16_t c[7];
    for (int i = 1; i <= 6; ++i) c[i] = DrawComponent(random);
    // The draws are used from last to first: red runs from the sixth to the fifth, green from the
    // fourth to the third, blue from the second to the first.
    FillRamp(palette, c[6], c[5], c[4], c[3], c[2], c[1], 0, g.ColorCount);
}

// K chained ramps over the given boundaries (K + 1 of them); each colour is drawn just
// before the ramp that ends in it is written.
void FractalChain(PaletteState& palette, const GlobalSettings& g, SharedRandom& random, const int16_t* bounds,
                  int ramps) {
    random.Seed(g.PaletteSeed);
    Rgb from = DrawColour(random);
    for (int k = 0; k < ramps; ++k) {
        const Rgb to = DrawColour(random);
        FillRamp(palette, from.red, to.red, from.green, to.green, from.blue, to.blue, bounds[k],
                 bounds[k + 1]);
        // The next ramp starts in the colour this one heads for, so neighbouring ramps join
        // without a jump.
        from = to;
    }
}

}  // namespace

// Halves count until a table can be had: 100 is followed by 50, 25 and then 16, since 12 is raised
// to the minimum. On success count holds the size obtained, so the caller must go on with that
// value. On failure count is 16, the table is empty and present is false.
bool AllocatePaletteTable(PaletteState& palette, int16_t& count) {
    // The old table goes first, so its memory is available to the new one; its colours are lost
    // even when allocation fails.
    FreeTable(palette);
    while (!TryAllocate(palette, count)) {
        FreeTable(palette);
        if (count == 16) return false;  // nothing smaller is tried: no table at all
        count = static_cast<int16_t>(count / 2);
        if (count < 16) count = 16;
    }
    palette.present = true;
    return true;
}

// Fills start up to but not including end. The first entry gets the start colour exactly, while
// the end colour is only approached: 0 to 255 over 256 entries ends at 255 * 255 / 256, cut to
// 254. Colour values must lie in 0..255 to fit the entry's bytes.
void FillRamp(PaletteState& palette, int16_t r0, int16_t r1, int16_t g0, int16_t g1, int16_t b0, int16_t b1,
              int16_t start, int16_t end) {
    const double span = static_cast<double>(end - start);
    // An empty part, such as the first half when count is 1, writes nothing and must not reach the
    // division.
    if (span <= 0) return;
    const int size = static_cast<int>(palette.table.size());
    for (int i = start; i < end; ++i) {
        // Entries beyond the table are skipped without changing the slope, which depends on start
        // and end alone.
        if (i < 0 || i >= size) continue;
        const double t = (i - start) / span;
        PaletteEntry& e = palette.table[static_cast<size_t>(i)];
        e.red = static_cast<uint8_t>(r0 + static_cast<int>((r1 - r0) * t));
        e.green = static_cast<uint8_t>(g0 + static_cast<int>((g1 - g0) * t));
        e.blue = static_cast<uint8_t>(b0 + static_cast<int>((b1 - b0) * t));
        e.flags = 1;
    }
}

void FillPalette(PaletteState& palette, const GlobalSettings& g, SharedRandom& random) {
    const int16_t type = g.PaletteType;
    const int16_t count = g.ColorCount;
    switch (static_cast<PaletteKind>(type)) {
    case PaletteKind::Gray: FillRamp(palette, 0, 255, 0, 255, 0, 255, 0, count); break;
    case PaletteKind::Blue:
    case PaletteKind::Cyan:
    case PaletteKind::Green:
    case PaletteKind::Yellow:
    case PaletteKind::Red:
    case PaletteKind::Magenta:
        // The index relies on the six kinds being numbered in a row from Blue, in the order of
        // kRampColours.
        TwoPartRamp(palette, count, kRampColours[type - Setting(PaletteKind::Blue)]);
        break;
    case PaletteKind::Fractal1: Fractal1(palette, g, random); break;
    case PaletteKind::Fractal2: {
        const int16_t h = static_cast<int16_t>(count / 2);
        const int16_t bounds[3] = {0, h, count};
        FractalChain(palette, g, random, bounds, 2);
        break;
    }
    case PaletteKind::Fractal4: {
        const int16_t q = static_cast<int16_t>(count / 4);
        const int16_t h = static_cast<int16_t>(count / 2);
        // Each boundary ends one ramp and starts the next, so rounding leaves no gap: 18 entries
        // give 0, 4, 9, 13, 18.
        const int16_t bounds[5] = {0, q, h, static_cast<int16_t>(h + q), count};
        FractalChain(palette, g, random, bounds, 4);
        break;
    }
    case PaletteKind::Custom: break;
    }
    // Custom and unknown kinds keep the table as it is.
}

// Takes the smaller of the setting and the real table size, so the two may disagree without an
// access past the end; a freed table gives 0.
int UsableEntries(const PaletteState& palette, int colorCount) {
    return std::max(0, std::min(colorCount, static_cast<int>(palette.table.size())));
}

PaletteEntry EntryOrBlack(const PaletteState& palette, int colorCount, int i) {
    if (i < 0 || i >= UsableEntries(palette, colorCount)) return PaletteEntry{};
    return palette.table[static_cast<size_t>(i)];
}

}  // namespace pixloom
