/*
 * Checks palette PNG files in both directions: pictures are saved, wiped from memory, loaded again
 * and compared index by index and colour by colour. Files made by ImageMagick are read as well,
 * and damaged, overstated or non-palette files must be refused with one message while the current
 * picture stays as it was. One program does both the saving and the loading within a test, so the
 * tests overwrite or copy its image and palette between the two steps to tell loaded data from
 * what was there before.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program/image_buffers.h"
#include "program/program.h"
#include "program/bmp_file.h"
#include "program/program_palette.h"
#include "program/script.h"
#include "support/png_bytes.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Holds one program per test. Picture sets the size, the indices and the palette, Png writes them
// out, and WriteFile puts arbitrary bytes on disk for the loader.
class PngTest : public ::testing::Test {
protected:
    TestProgram t{false};
    Program& p() { return t.p(); }
    // Files are written over without the overwrite question, as in a script.
    void SetUp() override { p().script.ScriptRunning = true; }
    PixelBuffer& image() { return p().images.image; }

    // A picture of width x height whose pixels use every index below `colours`, with a
    // palette that tells every entry apart.
    void Picture(int width, int height, int colours) {
        // The count is set and the table allocated first, because the loop below writes `colours`
        // entries into that table.
        p().settings.ColorCount = static_cast<int16_t>(colours);
        AllocatePaletteTable(p());
        // Entry 5 becomes red 5, green 250, blue 35. Red equals the index, so an entry that moved
        // or was mixed up shows at once.
        for (int i = 0; i < colours; ++i)
            p().palette.table[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(7 * i), 0};
        ASSERT_TRUE(AllocateImage(p(), width, height));
        // Adding the row number shifts each row a little against the one below, so rows in the
        // wrong order are noticed. In a picture 37 wide with 232 colours, pixel 37, the first of
        // the second row, gets (259 + 1) % 232 = 28.
        for (size_t i = 0; i < image().pixels.size(); ++i)
            image().pixels[i] =
                static_cast<uint8_t>((i * 7 + i / static_cast<size_t>(width)) % static_cast<size_t>(colours));
    }
    // Binary mode keeps the bytes unchanged, and the temporary stream is closed at the end of the
    // statement, so the file is complete before a load opens it.
    void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Saving changes ImagePath to the name really used, as in "trip" becoming TRIP.PNG, so callers
    // load from the returned path and not from the name they passed in.
    std::string Png(const std::string& name) {
        p().ImagePath = t.Path(name);
        SaveImageFile(p(), ImageFormat::Png);
        return p().ImagePath;
    }
};

TEST_F(PngTest, RoundTripsGiveTheSameIndicesAndColours) {
    struct Case {
        int width, height, colours;
    };
    for (const Case c :
         {Case{37, 21, 232}, Case{33, 20, 16}, Case{1, 1, 232}, Case{321, 3, 232}, Case{32, 77, 100}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                     std::to_string(c.colours));
        Picture(c.width, c.height, c.colours);
        const int width = image().width, height = image().height;  // 1 x 1 is raised to the minimum
        const std::vector<uint8_t> pixels = image().pixels;
        const std::vector<PaletteEntry> colours = p().palette.table;
        const std::string written = Png("trip");
        EXPECT_EQ(written, t.Path("TRIP.PNG"));
        // Another size and an all-black palette replace the saved picture, so what matches
        // afterwards must have come from the file.
        AllocateImage(p(), 64, 64);
        for (PaletteEntry& e : p().palette.table) e = {};
        LoadImageFile(p(), written);
        EXPECT_TRUE(t.host.messages.empty()) << t.host.messages.front().text;
        ASSERT_EQ(image().width, width);
        ASSERT_EQ(image().height, height);
        EXPECT_EQ(p().settings.ImageWidth, width);
        EXPECT_EQ(image().pixels, pixels);
        for (int i = 0; i < c.colours; ++i) {
            const PaletteEntry& e = p().palette.table[static_cast<size_t>(i)];
            const PaletteEntry& w = colours[static_cast<size_t>(i)];
            ASSERT_TRUE(e.red == w.red && e.green == w.green && e.blue == w.blue) << i;
        }
        // Whatever kind was set before, a palette loaded from a file counts as custom.
        EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
    }
}

TEST_F(PngTest, EveryPaletteKindSurvivesTheTrip) {
    for (int kind = 0; kind < kPaletteKinds; ++kind) {
        SCOPED_TRACE(kind);
        Picture(40, 20, 232);
        // Picture fills the table with its own colours, so the kind is built after it and replaces
        // them.
        p().settings.PaletteType = static_cast<int16_t>(kind);
        BuildPalette(p());
        const std::vector<PaletteEntry> colours = p().palette.table;
        const std::string written = Png("kind");
        // The gray palette overwrites the table before the load, so that the colours of the other
        // kinds can only return from the file.
        p().settings.PaletteType = Setting(PaletteKind::Gray);
        BuildPalette(p());
        LoadImageFile(p(), written);
        for (size_t i = 0; i < colours.size(); ++i)
            ASSERT_TRUE(p().palette.table[i].red == colours[i].red &&
                        p().palette.table[i].green == colours[i].green &&
                        p().palette.table[i].blue == colours[i].blue)
                << i;
    }
}

// A PNG index past the end of its palette is an error. With a colour count of 16 the written
// palette must therefore still reach index 200 for the load to pass without a message.
TEST_F(PngTest, IndicesBeyondTheColourCountStillGetAnEntry) {
    Picture(32, 20, 16);
    image().pixels[5] = 200;  // a loaded BMP may hold any index
    const std::string written = Png("high");
    AllocateImage(p(), 32, 20);
    LoadImageFile(p(), written);
    EXPECT_TRUE(t.host.messages.empty());
    EXPECT_EQ(image().pixels[5], 200);
}

TEST_F(PngTest, FrameNamesAndTheMendFollowTheFormat) {
    // Only the file name is put in upper case, not the folder. The extension is added unless the
    // name already ends in that of the wanted format, so x.png saved as BMP becomes X.PNG.BMP.
    EXPECT_EQ(ImageFileName("out/frame", ImageFormat::Png), "out/FRAME.PNG");
    EXPECT_EQ(ImageFileName("x.png", ImageFormat::Png), "X.PNG");
    EXPECT_EQ(ImageFileName("x.png", ImageFormat::Bmp), "X.PNG.BMP");
    // The number is filled with zeros to the width given, here 4, and the base name keeps its
    // case.
    EXPECT_EQ(FrameFileName("wave", 7, 4, ".PNG"), "wave0007.PNG");

    Picture(32, 20, 232);
    const std::string base = t.Path("anim");
    RunScriptLine(p(), "!Format PNG");
    RunScriptLine(p(), "!SetAutoSave " + base);
    RunScriptLine(p(), "!AutoSave");
    EXPECT_TRUE(std::filesystem::exists(t.Path("ANIM001.PNG")));
    // An automatic save also records the path of the picture in a text file named after the base
    // as it was given, with a CR LF line end.
    EXPECT_EQ(t.ReadFile(base + ".txt"), t.Path("ANIM001.PNG") + "\r\n");
    RunScriptLine(p(), "!Format bmp");
    RunScriptLine(p(), "!Save " + t.Path("back"));
    EXPECT_TRUE(std::filesystem::exists(t.Path("BACK.BMP")));
    RunScriptLine(p(), "!Format GIF");
    // The messages were not cleared in this test, so a count of one also shows that none of the
    // earlier lines raised any. The refused format leaves the last accepted one, BMP, in force.
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(p().imageFormat, ImageFormat::Bmp);
}

// A PNG another program wrote, read the same as our own.
TEST_F(PngTest, ReadsPalettePngsOfOtherTools) {
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is missing";
    Picture(45, 23, 232);
    p().ImagePath = t.Path("mine");
    SaveImageFile(p(), ImageFormat::Bmp);
    const std::vector<uint8_t> pixels = image().pixels;
    for (const std::string& depth : {std::string("8"), std::string("4")}) {
        SCOPED_TRACE(depth);
        const std::string png = t.Path("other" + depth + ".png");
        // A 4-bit file needs at most 16 colours: map the picture to a 16-colour palette.
        const std::string command = "convert " + t.Path("MINE.BMP") + (depth == "4" ? " -colors 16" : "") +
                                    " -define png:color-type=3 -define png:bit-depth=" + depth +
                                    " PNG8:" + png;
        ASSERT_EQ(std::system(command.c_str()), 0);
        LoadImageFile(p(), png);
        ASSERT_TRUE(t.host.messages.empty()) << t.host.messages.front().text;
        ASSERT_EQ(image().width, 45);
        ASSERT_EQ(image().height, 23);
        // Whatever order the other tool gave its palette, every pixel shows its colour.
        const std::string check = "convert " + png + " -depth 8 rgb:" + t.Path("other.rgb");
        ASSERT_EQ(std::system(check.c_str()), 0);
        const std::string rgb = t.ReadFile(t.Path("other.rgb"));
        ASSERT_EQ(rgb.size(), 45u * 23u * 3u);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 45; ++x) {
                // The raw RGB file starts with the top row and has three bytes per pixel, while
                // row 0 of the image is the bottom one. Pixel (0, 0) is thus found at 22 * 45 * 3
                // = 2970.
                const size_t at = (static_cast<size_t>(22 - y) * 45 + static_cast<size_t>(x)) * 3;
                const PaletteEntry e = p().palette.table[image().at(x, y)];
                ASSERT_EQ(e.red, static_cast<uint8_t>(rgb[at])) << x << "," << y;
                ASSERT_EQ(e.green, static_cast<uint8_t>(rgb[at + 1])) << x << "," << y;
                ASSERT_EQ(e.blue, static_cast<uint8_t>(rgb[at + 2])) << x << "," << y;
            }
        if (depth == "8") {
            EXPECT_EQ(image().pixels.size(), pixels.size());
        }
        // The load replaced the pixels and the palette, so the picture is set up again for the
        // next depth. MINE.BMP is not rewritten and serves as the source for both.
        Picture(45, 23, 232);
    }
}

TEST_F(PngTest, HostileFilesAreRefusedAndChangeNothing) {
    Picture(40, 20, 232);
    const std::string good = t.ReadFile(Png("good"));
    ASSERT_GT(good.size(), 60u);
    std::string lyingWidth = good;
    // Byte 16 is the highest byte of the width: 8 bytes of signature, 4 of chunk length and 4 of
    // chunk type come before it. The width of 40 is 0x28.
    lyingWidth[16] = '\x7f';  // IHDR width 0x7f000028: the CRC no longer matches
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // the start of the message shown
        const char* caption = "Error";
    };
    // Deflate shrinks data to about 1/1032 at best. 3000 bytes can therefore never hold 900
    // million pixels, whereas 4000 bytes could just hold the 4,002,000 bytes of 2000 rows with
    // their filter bytes, so that case has to fail later, while the rows are decoded.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "Invalid PNG file"},
        {"signature only", good.substr(0, 8), "Invalid PNG file"},
        {"lying width", lyingWidth, "Invalid PNG file"},
        // Refused before a byte is reserved for the pixels.
        {"3 KB claiming 30000 x 30000", ClaimingPng(30000, 30000, 3000),
         "Invalid PNG file: the file is too short for 30000 x 30000 pixels"},
        {"88 bytes claiming 32767 x 32767", ClaimingPng(32767, 32767, 5),
         "Invalid PNG file: the file is too short for 32767 x 32767 pixels"},
        // Data enough for 2000 x 2000 (4 MB in 4 KB), and the rows end early.
        {"short of rows", ClaimingPng(2000, 2000, 4000), "Invalid PNG file"},
    };
    // The cases run one after the other on the same program, and each is compared with this one
    // copy, so a change made by any refused load would show.
    const std::vector<uint8_t> pixels = image().pixels;
    const std::vector<PaletteEntry> colours = p().palette.table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.host.messages.clear();
        const std::string path = t.Path("hostile.png");
        WriteFile(path, c.bytes);
        LoadImageFile(p(), path);
        ASSERT_EQ(t.host.messages.size(), 1u);
        EXPECT_EQ(t.host.messages[0].text.rfind(c.message, 0), 0u) << t.host.messages[0].text;
        EXPECT_EQ(t.host.messages[0].caption, c.caption);
        EXPECT_EQ(image().width, 40);
        EXPECT_EQ(image().pixels, pixels);
        EXPECT_EQ(p().palette.table.size(), colours.size());
        EXPECT_EQ(p().settings.ImageWidth, 40);
    }
    // A good file whose pixels the allocation limit does not allow: what a failed image
    // allocation says, and the picture there stays.
    {
        t.host.messages.clear();
        const std::string path = t.Path("good.png");
        WriteFile(path, good);
        // The picture needs 40 * 20 = 800 bytes, so the limit is one byte too small for it.
        p().images.allocationLimit = 40 * 20 - 1;
        LoadImageFile(p(), path);
        // The limit is raised again directly after the load, so that it cannot be the reason for a
        // refusal further down.
        p().images.allocationLimit = size_t(1) << 34;
        ASSERT_EQ(t.host.messages.size(), 1u);
        EXPECT_EQ(t.host.messages[0].text, "Error allocating image buffer");
        EXPECT_EQ(t.host.messages[0].caption, "Status");
        EXPECT_EQ(image().pixels, pixels);
        EXPECT_EQ(p().settings.ImageWidth, 40);
    }
    // Only the cases below need ImageMagick; the checks above have already run when the test is
    // skipped here.
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is missing";
    struct Other {
        const char* name;
        const char* options;
    };
    // Each option string ends in a format prefix such as PNG24:, to which the path is joined
    // without a space. The files are valid PNGs, but their colour types are not the palette type.
    for (const Other o :
         {Other{"16-bit grey", "-depth 16 -colorspace Gray PNG48:"}, Other{"RGB", "PNG24:"},
          Other{"grey", "-colorspace Gray -define png:color-type=0 -define png:bit-depth=8 PNG:"}}) {
        SCOPED_TRACE(o.name);
        t.host.messages.clear();
        const std::string path = t.Path("other.png");
        p().ImagePath = t.Path("src");
        SaveImageFile(p(), ImageFormat::Bmp);
        ASSERT_EQ(std::system(("convert " + t.Path("SRC.BMP") + " " + o.options + path).c_str()), 0);
        LoadImageFile(p(), path);
        ASSERT_EQ(t.host.messages.size(), 1u);
        EXPECT_EQ(t.host.messages[0].text.rfind("This version of Pixloom can read only palette PNG", 0), 0u)
            << t.host.messages[0].text;
        EXPECT_EQ(image().pixels, pixels);
    }
}

}  // namespace
}  // namespace pixloom::test
