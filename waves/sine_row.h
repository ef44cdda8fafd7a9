// A row of sines, each the very double the C library's std::sin gives.
#pragma once

namespace pixloom {

// out[i] = std::sin(x[i]) for i < count, to the last bit, whatever the library's sine
// rounds to; out may be x. Where the processor has AVX2 and FMA, four arguments at a
// time get an extra-precise sine whose rounding is certain, and only the arguments it
// cannot settle (outside its range, or too near a rounding boundary) call std::sin.
// The library's sine rounds to nearest in any rounding mode, and so does the row: in
// another mode the extra-precise sums lose only a few ulp of their smallest parts, and
// the check keeps the lanes where hi is still the nearest double.
void SineRow(const double* x, double* out, int count);

namespace sine_detail {

// The ways through SineRow, so that each can be checked against the other.
enum class SinePath {
    PerPoint,  // std::sin at each argument
    Avx2Fma,   // four arguments at once; only where FmaAvailable()
};
bool FmaAvailable();
void SineRowOn(SinePath path, const double* x, double* out, int count);

}  // namespace sine_detail

}  // namespace pixloom
