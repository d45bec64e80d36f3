/*
 * Checks that satAdd clamps a 32-bit sum at either end of the range.
 */
#include "platform/core/SafeMath.h"

#include <gtest/gtest.h>

#include <climits>

TEST(SafeMath, HoldsAtTheLimitsInsteadOfWrapping) {
    struct Case {
        std::int32_t a, b, sum;
    };
    // INT_MAX - 19999 plus 20000 is one too many and clamps; INT_MAX - 1 plus 1 just fits.
    for (Case c : {Case{2, 3, 5}, Case{-5, 3, -2}, Case{INT_MAX - 19999, 20000, INT_MAX}, Case{INT_MAX, 110000, INT_MAX},
                   Case{INT_MAX, 0, INT_MAX}, Case{INT_MAX - 1, 1, INT_MAX}, Case{INT_MIN + 1, -5, INT_MIN},
                   Case{INT_MIN, INT_MAX, -1}}) {
        EXPECT_EQ(satAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    }
}
