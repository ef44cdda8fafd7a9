// The program's one pseudo-random generator. Every random number of the image
// program comes from here, in a fixed order, so stored seeds reproduce pictures.
#pragma once
#include <cstdint>

namespace pixloom {

class SharedRandom {
public:
    // The seed's 16 bits are read as an unsigned number: -1 seeds like 65535.
    void Seed(int seed) { state_ = static_cast<uint16_t>(seed); }
    // state = state * 22695477 + 1 (mod 2^32); the draw is bits 16..30: 0..32767.
    int Next() {
        state_ = state_ * 22695477u + 1u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }
    uint32_t State() const { return state_; }
    void SetState(uint32_t state) { state_ = state; }

    // The state after n more draws, in O(log n): each draw is the affine map
    // s -> a s + c (mod 2^32), and so is any number of them, found by squaring. A
    // strip of rows that takes a fixed number of draws per pixel can so start where a
    // one-core run would be.
    static uint32_t Advance(uint32_t state, uint64_t n) { return Jump(n).From(state); }
    void Skip(uint64_t n) { state_ = Advance(state_, n); }

    // n draws as one map, worked out once and then applied in two operations: for a
    // strip that steps the same distance from line to line.
    class Jump {
    public:
        explicit Jump(uint64_t n) {
            uint32_t a = 22695477u, c = 1u;  // one draw
            for (; n != 0; n >>= 1) {
                if (n & 1u) {
                    a_ = a_ * a;
                    c_ = c_ * a + c;
                }
                c = c * a + c;  // the map applied twice
                a = a * a;
            }
        }
        uint32_t From(uint32_t state) const { return a_ * state + c_; }

    private:
        uint32_t a_ = 1u, c_ = 0u;  // the identity: no draws
    };
    void Skip(const Jump& jump) { state_ = jump.From(state_); }

private:
    uint32_t state_ = 1;
};

// n % d for a draw n (0..65535) and a divisor d (1..65535) fixed for many draws, in two
// multiplications instead of a division: with m = ceil(2^32 / d), the low 32 bits of
// m n are the fraction n / d in 32 bits, and times d its upper half is the remainder,
// exactly for every such n and d.
class DrawRemainder {
public:
    explicit DrawRemainder(uint32_t d) : d_(d), m_(0xFFFFFFFFu / d + 1u) {}
    uint32_t Of(uint32_t n) const {
        const uint32_t fraction = m_ * n;
        return static_cast<uint32_t>((static_cast<uint64_t>(fraction) * d_) >> 32);
    }
    // The same remainder in 32-bit products alone, as vector lanes have them: with the
    // fraction f = 2^16 fh + fl, f d / 2^32 rounded down is (fh d + fl d / 2^16 rounded
    // down) / 2^16 rounded down, and for d below 2^16 that sum stays below 2^32.
    uint32_t OfIn32Bits(uint32_t n) const {
        const uint32_t fraction = m_ * n;
        return ((fraction >> 16) * d_ + (((fraction & 0xFFFFu) * d_) >> 16)) >> 16;
    }

private:
    uint32_t d_, m_;
};

}  // namespace pixloom
