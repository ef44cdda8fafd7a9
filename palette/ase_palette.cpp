// Adobe swatch exchange files (.ase), big-endian: "ASEF", version 1.0, a block count,
// then blocks of a 16-bit type and a 32-bit length. A colour block (type 1) holds a
// UTF-16 name with its length in units, a colour model and its values as 32-bit
// floats in 0..1, and a swatch kind; group blocks are passed over. Only RGB colours
// are read: a file holding another model is refused, since its colours would need a
// conversion that tools do not agree on.
#include <cmath>
#include <cstring>

#include "palette/palette_formats.h"

namespace pixloom {
namespace {

constexpr uint16_t kColourBlock = 0x0001;

class BigEndianReader {
public:
    explicit BigEndianReader(std::string_view bytes) : bytes_(bytes) {}
    size_t Left() const { return bytes_.size() - at_; }
    bool Skip(size_t n) {
        if (n > Left()) return false;
        at_ += n;
        return true;
    }
    bool U16(uint16_t& v) {
        if (Left() < 2) return false;
        v = static_cast<uint16_t>(Byte(0) << 8 | Byte(1));
        at_ += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (Left() < 4) return false;
        v = Byte(0) << 24 | Byte(1) << 16 | Byte(2) << 8 | Byte(3);
        at_ += 4;
        return true;
    }
    bool Float(float& f) {
        uint32_t bits = 0;
        if (!U32(bits)) return false;
        std::memcpy(&f, &bits, 4);
        return true;
    }
    bool Text(size_t n, std::string_view& s) {
        if (n > Left()) return false;
        s = bytes_.substr(at_, n);
        at_ += n;
        return true;
    }

private:
    uint32_t Byte(size_t i) const { return static_cast<uint8_t>(bytes_[at_ + i]); }
    std::string_view bytes_;
    size_t at_ = 0;
};

void PutU16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v & 0xFF));
}

void PutU32(std::string& s, uint32_t v) {
    PutU16(s, static_cast<uint16_t>(v >> 16));
    PutU16(s, static_cast<uint16_t>(v & 0xFFFF));
}

void PutFloat(std::string& s, float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    PutU32(s, bits);
}

// One colour block's contents; false with the problem set when it is no RGB colour.
bool ReadColour(std::string_view block, size_t index, PaletteColours& out, std::string& problem) {
    const std::string which = "colour " + std::to_string(index + 1);
    BigEndianReader r(block);
    uint16_t nameUnits = 0;
    std::string_view model;
    if (!r.U16(nameUnits) || !r.Skip(2 * size_t{nameUnits}) || !r.Text(4, model)) {
        problem = which + " is cut short";
        return false;
    }
    if (model != "RGB ") {
        const bool known = model == "CMYK" || model == "LAB " || model == "Gray";
        problem = known ? which + " is a " + std::string(TrimBlanks(model)) +
                              " colour; only RGB colours can be read"
                        : which + " has an unknown colour model";
        return false;
    }
    uint8_t v[3];
    for (uint8_t& c : v) {
        float f = 0;
        if (!r.Float(f)) {
            problem = which + " is cut short";
            return false;
        }
        if (!(f >= 0.0f && f <= 1.0f)) {
            problem = which + " has a value outside 0..1";
            return false;
        }
        c = static_cast<uint8_t>(std::lround(static_cast<double>(f) * 255.0));
    }
    out.Add({v[0], v[1], v[2]});
    return true;
}

}  // namespace

bool ReadAsePalette(std::string_view bytes, PaletteColours& out, std::string& problem) {
    BigEndianReader r(bytes);
    std::string_view magic;
    uint16_t major = 0, minor = 0;
    uint32_t blocks = 0;
    if (!r.Text(4, magic) || magic != "ASEF") {
        problem = "it does not start with \"ASEF\"";
        return false;
    }
    if (!r.U16(major) || !r.U16(minor) || !r.U32(blocks)) {
        problem = "its header is cut short";
        return false;
    }
    if (major != 1) {
        problem = "its version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0";
        return false;
    }
    size_t colours = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        uint16_t type = 0;
        uint32_t length = 0;
        std::string_view block;
        if (!r.U16(type) || !r.U32(length) || !r.Text(length, block)) {
            problem = "it ends after " + std::to_string(b) + " of its " + std::to_string(blocks) + " blocks";
            return false;
        }
        if (type == kColourBlock && !ReadColour(block, colours++, out, problem)) return false;
    }
    return true;
}

std::string WriteAsePalette(const std::vector<PaletteColour>& colours) {
    std::string s = "ASEF";
    PutU16(s, 1);
    PutU16(s, 0);
    PutU32(s, static_cast<uint32_t>(colours.size()));
    static const char kDigits[] = "0123456789abcdef";
    for (const PaletteColour& c : colours) {
        // Named by its hex code, as swatch panels show it: "#rrggbb" and a terminator.
        const uint8_t v[3] = {c.red, c.green, c.blue};
        std::string name = "#";
        for (uint8_t x : v) name += {kDigits[x >> 4], kDigits[x & 15]};
        PutU16(s, kColourBlock);
        PutU32(s, static_cast<uint32_t>(2 + 2 * (name.size() + 1) + 4 + 12 + 2));
        PutU16(s, static_cast<uint16_t>(name.size() + 1));
        for (char ch : name) PutU16(s, static_cast<uint16_t>(ch));
        PutU16(s, 0);
        s += "RGB ";
        for (uint8_t x : v) PutFloat(s, static_cast<float>(x / 255.0));
        PutU16(s, 2);  // a normal (not global or spot) swatch
    }
    return s;
}

}  // namespace pixloom
