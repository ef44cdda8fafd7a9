// The palette file readers on any file, under each name that picks a format: they
// never crash, and a palette taken in is written in that format and read back exactly.
#include "fuzz_support.h"
#include "program/palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::TempRoot root;
    static fuzz::FuzzHost host(1L << 40);
    static pixloom::Program& p = fuzz::LongLivedProgram(host, root / "pixloom.ini");
    p.script.ScriptRunning = true;  // no overwrite question
    for (const char* extension : {".pal", ".gpl", ".hex", ".ase", ".txt"}) {
        const std::string path = root / (std::string("in") + extension);
        fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
        if (!pixloom::LoadPaletteFile(p, path)) continue;
        const std::vector<pixloom::PaletteEntry> loaded = p.palette.table;
        const std::string copy = root / (std::string("copy") + extension);
        FUZZ_CHECK(pixloom::SavePaletteFile(p, copy));
        FUZZ_CHECK(pixloom::LoadPaletteFile(p, copy));
        FUZZ_CHECK(p.palette.table.size() == loaded.size());
        for (size_t i = 0; i < loaded.size(); ++i)
            FUZZ_CHECK(p.palette.table[i].red == loaded[i].red &&
                       p.palette.table[i].green == loaded[i].green &&
                       p.palette.table[i].blue == loaded[i].blue);
    }
    return 0;
}
