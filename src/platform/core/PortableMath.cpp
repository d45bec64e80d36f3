#include "platform/core/PortableMath.h"

#include <cmath>  // only what IEEE 754 makes exact: sqrt, fmod, fabs and the tests of a value's class
#include <limits>

namespace portable {
namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts. The first two have 33 significant bits, so a whole number of quarter turns
// below 2^20 times either is exact, and so is the first subtraction from a float angle.
constexpr double kHalfPiHi = 0x1.921fb544p+0;
constexpr double kHalfPiMid = 0x1.0b4611a6p-34;
constexpr double kHalfPiLo = 0x1.3198a2e037073p-69;
constexpr double kMaxQuarterTurns = 0x1p20;
// Adding and taking away 1.5 x 2^52 rounds a double below 2^51 to the nearest whole number.
constexpr double kRounder = 0x1.8p52;

double nearestWhole(double v) { return (v + kRounder) - kRounder; }

// An angle as r + n quarter turns, |r| a little over pi/4 at most, and n's last two bits.
struct Reduced {
    double r;
    unsigned quarter;
};

Reduced reduce(double x) {
    double n = nearestWhole(x * kTwoOverPi);
    if (!(std::fabs(n) < kMaxQuarterTurns)) {
        x = std::fmod(x, kTwoPi);
        n = nearestWhole(x * kTwoOverPi);
    }
    const double r = ((x - n * kHalfPiHi) - n * kHalfPiMid) - n * kHalfPiLo;
    return {r, static_cast<unsigned>(static_cast<long long>(n)) & 3u};
}

// sin r and cos r by their Taylor series, to r^13 and r^12: for |r| <= 0.8 the first term left out
// is below 1e-11 of the result. Each is summed in three pairs (Estrin's scheme), so the
// multiplications do not wait on one another.
struct SinCosNear {
    double sin, cos;
};

SinCosNear sinCosNear(double r) {
    const double z = r * r, z2 = z * z, z4 = z2 * z2;
    // The coefficients 1/n! are rounded once, when compiled.
    const double s = (-1.0 / 6 + z * (1.0 / 120)) + z2 * (-1.0 / 5040 + z * (1.0 / 362880)) +
                     z4 * (-1.0 / 39916800 + z * (1.0 / 6227020800));
    const double c = (-0.5 + z * (1.0 / 24)) + z2 * (-1.0 / 720 + z * (1.0 / 40320)) +
                     z4 * (-1.0 / 3628800 + z * (1.0 / 479001600));
    return {r + r * z * s, 1 + z * c};
}

// atan t for 0 <= t <= 1. Three halvings of the angle, atan t = 2 atan(t / (1 + sqrt(1 + t^2))), bring
// t under tan(pi/32), where the series to t^15 leaves out less than 1e-17 of the result.
double atanUnit(double t) {
    for (int i = 0; i < 3; ++i) t = t / (1 + std::sqrt(1 + t * t));
    const double z = t * t;
    const double s = t + t * z *
                             (-1.0 / 3 +
                              z * (1.0 / 5 +
                                   z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13 + z * (-1.0 / 15)))))));
    return 8 * s;
}

// The angle of (a, b) for a, b >= 0, not both zero, both finite.
double angleOf(double a, double b) { return b <= a ? atanUnit(b / a) : kHalfPi - atanUnit(a / b); }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

SinCos sincos(float x) {
    if (!std::isfinite(x)) return {kNaN, kNaN};
    if (x == 0) return {x, 1};  // the series would lose the sign of -0
    const Reduced a = reduce(x);
    const auto [s, c] = sinCosNear(a.r);
    // Each quarter turn swaps the two and flips a sign; looked up, not branched on, since the
    // quarters of the angles a frame turns by come in no order a processor could guess.
    const double near[2] = {s, c}, sign[2] = {1, -1};
    const unsigned q = a.quarter, p = q + 1;
    return {static_cast<float>(near[q & 1] * sign[(q >> 1) & 1]), static_cast<float>(near[p & 1] * sign[(p >> 1) & 1])};
}

float sin(float x) { return sincos(x).sin; }
float cos(float x) { return sincos(x).cos; }

float asin(float x) {
    const double s = std::fabs(static_cast<double>(x));
    if (!(s <= 1)) return kNaN;
    const double c = std::sqrt((1 - s) * (1 + s));  // the cosine of the angle
    const double a = c == 0 ? kHalfPi : angleOf(c, s);
    return static_cast<float>(std::signbit(x) ? -a : a);
}

float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return kNaN;
    const double ay = std::fabs(static_cast<double>(y)), ax = std::fabs(static_cast<double>(x));
    double a;  // the angle of (|x|, |y|), 0 to pi/2
    if (ay == 0 || (std::isinf(ax) && !std::isinf(ay))) a = 0;
    else if (std::isinf(ay)) a = std::isinf(ax) ? kHalfPi / 2 : kHalfPi;
    else if (ax == 0) a = kHalfPi;
    else a = angleOf(ax, ay);
    if (std::signbit(x)) a = kPi - a;
    return static_cast<float>(std::signbit(y) ? -a : a);
}

}  // namespace portable
