// !SaveAnim: the frames a loop writes, collected into one animated GIF or PNG, each
// frame with the colours it was saved with.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program/program_palette.h"
#include "program/script.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

namespace fs = std::filesystem;

// Gives each frame a palette of its own, and presses Esc during frame stopAt.
class FramePalettes final : public ScriptObserver {
public:
    explicit FramePalettes(TestProgram& t) : t_(t) {}
    // Frame numbers start at 1, so the seeds run 137, 174, 211 and 248 over four frames. The
    // settings are changed before BuildPalette so that the rebuilt table belongs to this frame.
    void FrameStarted(int frame, int) override {
        Program& p = t_.p();
        p.settings.PaletteType = Setting(PaletteKind::Fractal2);
        p.settings.PaletteSeed = static_cast<int16_t>(100 + 37 * frame);
        BuildPalette(p);
        // The key is only queued here; the loop finds it later, so the frame being started is
        // still finished and saved.
        if (frame == stopAt) t_.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape, 0});
    }
    void Note(const std::string& text) override { notes.push_back(text); }
    // 0 matches no frame, so by default the loop runs to its end.
    int stopAt = 0;
    std::vector<std::string> notes;

private:
    TestProgram& t_;
};

// A BMP frame as the loop wrote it: its indices (row 0 at the bottom) and colours.
struct Bitmap {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels, rgb;  // rgb: 256 x red, green, blue
};

// Expects a complete, uncompressed 8-bit file with all 256 colour entries: 54 header bytes plus
// 1024 bytes of colours put the first pixel at offset 1078.
Bitmap ReadBitmap(const std::string& bytes) {
    Bitmap b;
    const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    // Joins three bytes, lowest first, which covers sizes below 16777216.
    const auto u32 = [&](size_t i) {
        return uint32_t(at(i)) | uint32_t(at(i + 1)) << 8 | uint32_t(at(i + 2)) << 16;
    };
    b.width = static_cast<int32_t>(u32(18));
    b.height = static_cast<int32_t>(u32(22));
    // A colour entry is stored as blue, green, red and a spare byte, so it is read at offsets 2,
    // 1, 0 to give red, green, blue.
    for (size_t i = 0; i < 256; ++i)
        b.rgb.insert(b.rgb.end(), {at(54 + 4 * i + 2), at(54 + 4 * i + 1), at(54 + 4 * i)});
    // Rows in the file are padded to a multiple of four bytes: width 38 takes 40, width 76 takes
    // 76. The padding is skipped, so pixels holds exactly width x height indices.
    const size_t row = (size_t(b.width) + 3) / 4 * 4;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) b.pixels.push_back(at(1078 + size_t(y) * row + size_t(x)));
    return b;
}

class LoopAnimationTest : public ::testing::Test {
protected:
    void SetUp() override { t.p().script.observer = &palettes; }
    void Run(const std::string& script) {
        const std::string path = t.Path("anim.pxs");
        // The stream is a temporary, closed at the end of this statement, so the script is fully
        // on disk before RunScript opens it. A second Run replaces the first script.
        std::ofstream(path, std::ios::binary) << script;
        ASSERT_TRUE(RunScript(t.p(), path));
    }
    // anim is the rest of the !SaveAnim line: a path, optionally followed by a space and the
    // delay, as in "anim.gif 6".
    std::string Loop(const std::string& anim, int frames = 4) {
        return "!Image 38 21\n/plasma\n!SetAutoSave " + t.Path("fr") + "\n!SetFrames " +
               std::to_string(frames) + "\n!SetBump Seed 10 3\n!SaveAnim " + anim + "\n!AnimLoop\n";
    }
    // n counts from 1: Frame(1) reads FR0001.BMP.
    Bitmap Frame(int n) {
        char name[32];
        std::snprintf(name, sizeof name, "FR%04d.BMP", n);
        return ReadBitmap(t.ReadFile(t.Path(name)));
    }
    // Every file of the folder apart from the frames, the list and the script.
    std::vector<std::string> Others() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(t.dir)) {
            const std::string n = e.path().filename().string();
            if (!n.starts_with("FR") && n != "fr.txt" && n != "anim.pxs" && n != "pixloom.ini")
                names.push_back(n);
        }
        return names;
    }
    // Must stay before palettes, which keeps a reference to it.
    TestProgram t;
    FramePalettes palettes{t};
};

TEST_F(LoopAnimationTest, GifFramesAreTheLoopsBmpFramesWithTheirPalettes) {
    Run(Loop(t.Path("anim.gif") + " 6"));
    ASSERT_TRUE(t.host.messages.empty()) << t.host.messages[0].text;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(t.Path("anim.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    // Reads the whole file into gif->SavedImages, which the checks below index.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 4);
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        const Bitmap b = Frame(f + 1);
        const SavedImage& frame = gif->SavedImages[f];
        ASSERT_EQ(frame.ImageDesc.Width, b.width);
        ASSERT_EQ(frame.ImageDesc.Height, b.height);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 6);
        // The frame's own colour map; it is null when a frame relies on the file's global one,
        // which would lose the separate palettes.
        const ColorMapObject* map = frame.ImageDesc.ColorMap;
        ASSERT_NE(map, nullptr);
        for (size_t i = 0; i < 256; ++i)
            ASSERT_TRUE(map->Colors[i].Red == b.rgb[3 * i] && map->Colors[i].Green == b.rgb[3 * i + 1] &&
                        map->Colors[i].Blue == b.rgb[3 * i + 2])
                << i;
        for (int32_t y = 0; y < b.height; ++y)  // GIF rows top-down
            for (int32_t x = 0; x < b.width; ++x)
                ASSERT_EQ(frame.RasterBits[size_t(b.height - 1 - y) * size_t(b.width) + size_t(x)],
                          b.pixels[size_t(y) * size_t(b.width) + size_t(x)]);
    }
    // The frames' palettes differ, so the animation shows them.
    EXPECT_NE(gif->SavedImages[0].ImageDesc.ColorMap->Colors[5].Red,
              gif->SavedImages[1].ImageDesc.ColorMap->Colors[5].Red);
    DGifCloseFile(gif, &error);
    // Also shows that no temporary file stays behind after a complete loop.
    EXPECT_EQ(Others(), std::vector<std::string>{"anim.gif"});
}

struct Chunk {
    std::string type;
    std::string data;
};

// PNG numbers have the highest byte first. Each char goes through uint8_t because a signed char
// such as 0x89 would otherwise spread its sign over the upper bits.
uint32_t U32(const std::string& s, size_t i) {
    return uint32_t(uint8_t(s[i])) << 24 | uint32_t(uint8_t(s[i + 1])) << 16 |
           uint32_t(uint8_t(s[i + 2])) << 8 | uint32_t(uint8_t(s[i + 3]));
}

// The chunks of a PNG file, each checked against its CRC.
std::vector<Chunk> Chunks(const std::string& file) {
    std::vector<Chunk> chunks;
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void.
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // A chunk has 12 bytes besides its data: length, type and CRC, four each. An empty IEND is
    // therefore exactly 12 bytes and still passes the condition.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t n = U32(file, at);
        Chunk c{file.substr(at + 4, 4), file.substr(at + 8, n)};
        // The CRC covers the type and the data but not the length.
        const std::string typed = file.substr(at + 4, 4 + n);
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size())),
                  U32(file, at + 8 + n))
            << c.type;
        chunks.push_back(c);
        at += 12 + n;
    }
    return chunks;
}

// An animated PNG at twice the size, read chunk by chunk: each frame's pixels are the
// colours of its BMP frame's indices (written at twice the size too).
TEST_F(LoopAnimationTest, AnimatedPngFramesAreTheBmpFramesInTheirColours) {
    Run("!Scale 2\n" + Loop(t.Path("anim.png") + " 9"));
    ASSERT_TRUE(t.host.messages.empty()) << t.host.messages[0].text;
    const std::vector<Chunk> chunks = Chunks(t.ReadFile(t.Path("anim.png")));
    ASSERT_GE(chunks.size(), 4u);
    ASSERT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(U32(chunks[0].data, 0), 76u);
    EXPECT_EQ(U32(chunks[0].data, 4), 42u);
    EXPECT_EQ(chunks[0].data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));  // 8-bit RGB
    ASSERT_EQ(chunks[1].type, "acTL");
    EXPECT_EQ(U32(chunks[1].data, 0), 4u);  // frames
    EXPECT_EQ(U32(chunks[1].data, 4), 0u);  // played for ever
    EXPECT_EQ(chunks.back().type, "IEND");

    std::vector<std::string> frames;  // each frame's compressed data
    // fcTL and fdAT share one count without gaps, while IDAT carries no number: the first fcTL is
    // 0, the second 1, and the fdAT after it 2.
    uint32_t sequence = 0;
    for (const Chunk& c : chunks) {
        if (c.type == "fcTL") {
            EXPECT_EQ(U32(c.data, 0), sequence++);
            EXPECT_EQ(U32(c.data, 4), 76u);
            EXPECT_EQ(U32(c.data, 8), 42u);
            EXPECT_EQ(c.data.substr(20, 6), std::string("\x00\x09\x00\x64\x00\x00", 6));  // 9/100 s
            // Each fcTL opens a new frame; the data chunks that follow are appended to it, so a
            // frame may be split over several chunks.
            frames.emplace_back();
        } else if (c.type == "IDAT") {
            ASSERT_EQ(frames.size(), 1u);  // the first frame is the still picture
            frames.back() += c.data;
        } else if (c.type == "fdAT") {
            EXPECT_EQ(U32(c.data, 0), sequence++);
            // The first four bytes are the sequence number, not compressed data.
            frames.back() += c.data.substr(4);
        }
    }
    ASSERT_EQ(frames.size(), 4u);
    for (size_t f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        const Bitmap b = Frame(int(f) + 1);
        ASSERT_EQ(b.width, 76);
        ASSERT_EQ(b.height, 42);
        // One filter byte and three colour bytes per pixel: 229 bytes a row, 9618 for the 42 rows.
        const size_t stride = 1 + 3 * 76;
        std::vector<uint8_t> raw(stride * 42);
        // Goes in as the room in raw and comes back as the number of bytes unpacked.
        uLongf size = raw.size();
        ASSERT_EQ(
            uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(frames[f].data()), frames[f].size()),
            Z_OK);
        ASSERT_EQ(size, raw.size());
        for (size_t y = 0; y < 42; ++y) {
            // Filter 0 leaves the row's bytes unchanged, which lets them be compared directly with
            // the colours below.
            ASSERT_EQ(raw[y * stride], 0) << "row filter";
            for (size_t x = 0; x < 76; ++x) {
                // The PNG starts at the top and the BMP at the bottom, so PNG row 0 is compared
                // with BMP row 41.
                const uint8_t index = b.pixels[(41 - y) * 76 + x];
                for (size_t c = 0; c < 3; ++c)
                    ASSERT_EQ(raw[y * stride + 1 + 3 * x + c], b.rgb[3 * index + c]);
            }
        }
    }
}

// A stop ends the loop after the frame in progress; the animation holds the frames
// made so far and is complete. The next loop writes no animation.
TEST_F(LoopAnimationTest, AStoppedLoopGivesTheFramesSoFarAndOnlyOneLoopIsCollected) {
    palettes.stopAt = 3;
    Run(Loop(t.Path("anim.gif")));
    int error = 0;
    GifFileType* gif = DGifOpenFileName(t.Path("anim.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 3);
    DGifCloseFile(gif, &error);
    EXPECT_EQ(Others(), std::vector<std::string>{"anim.gif"});  // no temporary left

    // Removed so that a file found after the second loop could only come from that loop.
    fs::remove(t.Path("anim.gif"));
    palettes.stopAt = 0;
    Run("!AnimLoop\n");
    EXPECT_TRUE(Others().empty());
}

// Neither case fails the script, as Run still expects success: a slice leaves a note with the
// observer, a bad delay a message with the host.
TEST_F(LoopAnimationTest, SlicesAndBadDelaysWriteNoAnimation) {
    t.p().script.slice.active = true;
    t.p().script.slice.first = 2;
    Run(Loop(t.Path("anim.gif")));
    EXPECT_TRUE(t.host.messages.empty());
    ASSERT_EQ(palettes.notes.size(), 1u);
    EXPECT_NE(palettes.notes[0].find("is left to a full run"), std::string::npos);
    EXPECT_TRUE(Others().empty());

    // Back to a full run, so that the delay alone decides the outcome below.
    t.p().script.slice.active = false;
    // The nearest values outside the accepted range on either side.
    for (const char* delay : {"-1", "65536"}) {
        // Messages pile up in the host, so they are cleared to count those of this delay alone.
        t.host.messages.clear();
        Run(Loop(t.Path("anim.gif") + " " + delay, 1));
        ASSERT_EQ(t.host.messages.size(), 1u) << delay;
        // Position 0 means the message begins with this text; whatever follows it is left open.
        EXPECT_EQ(t.host.messages[0].text.find("The delay of an animation frame is 0 to 65535"), 0u);
        EXPECT_TRUE(Others().empty());
    }
}

}  // namespace
}  // namespace pixloom::test
