// The picture reader on any file: it never crashes, and a picture it takes in has the
// size the settings give it.
#include "fuzz_support.h"
#include "program/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::TempRoot root;
    static fuzz::FuzzHost host(1L << 40);
    static pixloom::Program& p = fuzz::LongLivedProgram(host, root / "pixloom.ini");
    // Pictures this large are refused as an allocation failure, not tried.
    p.images.allocationLimit = size_t(1) << 26;
    const std::string path = root / "in.bmp";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    pixloom::LoadImageFile(p, path);
    const pixloom::PixelBuffer& image = p.images.image;
    if (image.present) {
        FUZZ_CHECK(image.width == p.settings.ImageWidth && image.height == p.settings.ImageHeight);
        FUZZ_CHECK(image.pixels.size() ==
                   static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    }
    return 0;
}
