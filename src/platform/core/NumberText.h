// src/platform/core/NumberText.h: invariant decimal texts of numbers, the same whatever the locale of the
// process ("." as decimal point, no group separators written).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class NumberText {
public:
    // Decimal digits with a leading "-" for negative values.
    static std::string formatInt(std::int32_t value);
    // A decimal integer in the 32-bit signed range, optionally with surrounding white space and a
    // leading sign; nothing for any other text.
    static std::optional<std::int32_t> parseInt(std::string_view text);

    // The general format with 7 significant digits: fixed-point when the decimal exponent is from -5
    // to 6 ("123.4567", "0.00001"), otherwise mantissa, "E", sign and at least two exponent digits
    // ("1.234568E+07"); trailing zeros dropped. "NaN", "Infinity" and "-Infinity" for the rest.
    static std::string formatFloat(float value);
    // A decimal number with "." as decimal point, optionally with surrounding white space, a leading
    // sign, "," group separators in the integer part and an exponent; also the three texts above.
    // Nothing for any other text or a value beyond the float range.
    static std::optional<float> parseFloat(std::string_view text);
};
