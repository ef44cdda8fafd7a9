/*
 * Compares a picture with its pinned hash and turns to the stored grey map only on a mismatch, to
 * say where the two differ. The fixture must itself hash to the pinned value before its pixels
 * count as a reference. Rows are flipped on both reading and writing, because memory has the
 * bottom row first and the file the top row.
 */
#include "support/golden.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pixloom::test {
namespace {

std::string FixturePath(const std::string& name) {
    return std::string(PIXLOOM_FIXTURES) + "/golden/" + name + ".pgm";
}

std::string Hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row 0 at the bottom
};

// Accepts only the binary form with one byte per pixel; pic may be partly filled when the result
// is false.
bool ReadFixture(const std::string& path, Picture& pic) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> pic.width >> pic.height >> maxval) || magic != "P5" || maxval != 255) return false;
    if (pic.width <= 0 || pic.height <= 0 || pic.width > 4096 || pic.height > 4096) return false;
    // Reading maxval stops before this byte; left unread, it would become the first pixel and
    // shift all the others by one.
    in.get();  // the one blank after the header
    const size_t w = static_cast<size_t>(pic.width), h = static_cast<size_t>(pic.height);
    pic.pixels.assign(w * h, 0);
    // Counting down fills the top row first: h = 2 visits r = 1, then 0. The test uses the value
    // before the decrement, as an unsigned r is never below 0.
    for (size_t r = h; r-- > 0;)
        if (!in.read(reinterpret_cast<char*>(pic.pixels.data() + r * w), static_cast<std::streamsize>(w)))
            return false;
    return true;
}

void WriteFixture(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P5\n" << width << ' ' << height << "\n255\n";
    const size_t w = static_cast<size_t>(width);
    for (size_t r = static_cast<size_t>(height); r-- > 0;)
        out.write(reinterpret_cast<const char*>(pixels.data() + r * w), static_cast<std::streamsize>(w));
}

}  // namespace

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325u;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3u;
    return h;
}

::testing::AssertionResult MatchesGolden(const std::vector<uint8_t>& pixels, int width, int height,
                                         const std::string& name, uint64_t hash) {
    const std::string path = FixturePath(name);
    const uint64_t got = Fnv1a(pixels);
    if (got == hash) {
        const char* write = std::getenv("PIXLOOM_WRITE_GOLDEN");
        if (write && *write) WriteFixture(path, pixels, width, height);
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    failure << name << ": the picture hashes to " << Hex(got) << ", not the pinned " << Hex(hash) << "; ";
    Picture want;
    if (!ReadFixture(path, want)) return failure << "no readable fixture " << path << " to compare with";
    if (Fnv1a(want.pixels) != hash)
        return failure << "the fixture " << path << " does not hold the pinned picture";
    // The hash covers the bytes but not the shape, so that is compared here; equal lengths also
    // keep i within want.pixels below.
    if (want.width != width || want.height != height || pixels.size() != want.pixels.size())
        return failure << "the fixture is " << want.width << " x " << want.height << ", the picture " << width
                       << " x " << height;
    // The hashes differ, so at least one byte does and first gets set. With width 4, first = 6
    // reads as row 1, column 2.
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] != want.pixels[i] && differ++ == 0) first = i;
    const size_t w = static_cast<size_t>(width);
    return failure << differ << " of " << pixels.size() << " pixels differ from " << path
                   << "; the first at row " << first / w << " (from the bottom), column " << first % w << ": "
                   << int(pixels[first]) << " where " << int(want.pixels[first]) << " was pinned";
}

}  // namespace pixloom::test
