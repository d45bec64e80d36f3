// src/platform/core/PortableMath.h: the trigonometry of the run, the same to the last bit in every build.
//
// The C library's sin, cos, asin and atan2 differ from one library to the next (glibc picks its
// code by the processor it runs on; the web build has musl's), by a bit in the last place now and
// then. Those bits reach the run through rotations and animation keys, and a run recorded in one
// build would replay differently in another. These functions are made of additions,
// multiplications, divisions and square roots alone, which IEEE 754 rounds the same everywhere
// (and CMake keeps the compilers from fusing), so every build gets the same results.
//
// Each works in double precision and rounds once to float: the result is the correctly rounded one
// but for about one argument in a hundred million, and never more than one step off. sin and cos
// are that close for |x| < 1.6e6; past it the angle is brought into range by a plain remainder,
// still the same everywhere. Infinities and NaN give NaN, as the standard functions do.
#pragma once

namespace portable {

float sin(float x);
float cos(float x);
// sin and cos of one angle, for a rotation.
struct SinCos {
    float sin, cos;
};
SinCos sincos(float x);
// In [-pi/2, pi/2]; NaN outside [-1, 1].
float asin(float x);
// The angle of (x, y) in [-pi, pi], with the standard function's signs and limits for zeros and infinities.
float atan2(float y, float x);

}  // namespace portable
