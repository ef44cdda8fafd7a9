#include "waves/noise.h"

#include <bit>
#include <cstring>
#include <utility>

namespace pixloom {
namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned c = n;
        for (int b = 0; b < 8; ++b) c = (c & 1u) ? (c >> 1) ^ 0xA001u : c >> 1;
        table[n] = static_cast<uint16_t>(c);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

constexpr uint16_t CrcOf(const uint8_t* bytes, int size) {
    unsigned crc = 0;
    for (int i = 0; i < size; ++i) crc = (crc >> 8) ^ kCrcTable[(crc ^ bytes[i]) & 0xFFu];
    return static_cast<uint16_t>(crc);
}

// C[i] comes from the CRC of the double i * 0.12345, its eight little-endian bytes
// written twice.
constexpr std::array<double, 300> MakeCoefficients() {
    std::array<double, 300> c{};
    for (int i = 0; i < 300; ++i) {
        const double d = i * 0.12345;
        const uint64_t bits = std::bit_cast<uint64_t>(d);
        uint8_t bytes[16] = {};
        for (int b = 0; b < 8; ++b) {
            bytes[b] = static_cast<uint8_t>(bits >> (8 * b));
            bytes[b + 8] = bytes[b];
        }
        c[static_cast<size_t>(i)] = CrcOf(bytes, 16) * (2.0 / 65535.0) - 1.0;
    }
    return c;
}

constexpr std::array<double, 300> kCoefficients = MakeCoefficients();

}  // namespace

uint16_t Crc16(const uint8_t* bytes, int size) { return CrcOf(bytes, size); }

void InitNoise(NoiseTables& tables, SharedRandom& random, int16_t seed) {
    random.Seed(seed);
    for (int i = 0; i < 4096; ++i) tables.permutation[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    for (int n = 4095; n >= 0; --n) {
        const int a = random.Next() % 4096;
        std::swap(tables.permutation[static_cast<size_t>(n)], tables.permutation[static_cast<size_t>(a)]);
    }
    tables.coefficients = kCoefficients;
    for (size_t j = 0; j < 4096; ++j) {
        const size_t h = tables.permutation[j] & 255u;
        tables.slots[j] = {0.5 * kCoefficients[h], kCoefficients[h + 1], kCoefficients[h + 2], 0.0};
        tables.slotOffsets[j] =
            static_cast<uint32_t>(tables.permutation[j]) * static_cast<uint32_t>(sizeof(NoiseTables::Corner));
    }
}

namespace noise_detail {

double MediumSum(const NoiseTables& t, int octaves, double x, double y) {
    double result = 0.0;
    for (int k = 0; k < octaves; ++k) {
        const int64_t ix = static_cast<int64_t>(x);
        const int64_t iy = static_cast<int64_t>(y);
        const double fx0 = x - static_cast<double>(ix);
        const double fx1 = x - static_cast<double>(ix + 1);
        const double fy0 = y - static_cast<double>(iy);
        const double fy1 = y - static_cast<double>(iy + 1);
        const double sum =
            Octave(t, static_cast<uint32_t>(ix & 4095), static_cast<uint32_t>(iy & 4095), fx0, fx1, fy0, fy1);
        result = result + std::fabs(sum) * kOctaveWeights[k];
        x = 2.0 * x;
        y = 2.0 * y;
    }
    return result;
}

// The general form of the octave loop: the integer part is kept as a double, and its
// low 12 bits are taken from the exact remainder by 4096 (two's complement for
// negative parts). Within the 64-bit range this gives the bits of the integer form
// (t + 1 rounds exactly as the integer ix + 1 converted to double); beyond it, it
// still describes the integer part in full.
double WideSum(const NoiseTables& t, int octaves, double x, double y) {
    const auto low12 = [](double whole) {
        const double r = std::fmod(whole, 4096.0);
        return r == r ? static_cast<uint32_t>(static_cast<int>(r)) & 4095u : 0u;
    };
    double result = 0.0;
    for (int k = 0; k < octaves; ++k) {
        const double tx = std::trunc(x);
        const double ty = std::trunc(y);
        const double sum = Octave(t, low12(tx), low12(ty), x - tx, x - (tx + 1.0), y - ty, y - (ty + 1.0));
        result = result + std::fabs(sum) * kOctaveWeights[k];
        x = 2.0 * x;
        y = 2.0 * y;
    }
    return result;
}

}  // namespace noise_detail
}  // namespace pixloom
