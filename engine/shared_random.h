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

private:
    uint32_t state_ = 1;
};

}  // namespace pixloom
