/*
 * Turns numbers into text and back on top of to_chars and from_chars. Both parsers trim white
 * space, take the sign off themselves and read the rest as a magnitude that must use up the whole
 * text. The float writer leaves the rounding to to_chars, then lays the digits out by their
 * exponent. No state is kept between calls.
 */
#include "platform/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string NumberText::formatInt(std::int32_t value) {
    // The longest text, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::optional<std::int32_t> NumberText::parseInt(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !isDigit(text.front())) return std::nullopt;
    std::uint64_t magnitude = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not. Negating
    // in 64 bits keeps that lowest value from overflowing.
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string NumberText::formatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    // d.dddddde±x: the value correctly rounded to 7 significant digits, and its decimal exponent.
    char sci[32];
    auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 6);
    const std::string_view s(sci, static_cast<size_t>(r.ptr - sci));
    const bool negative = s.front() == '-';
    // An exponent is sure to be there, since NaN and the infinities have already returned.
    const size_t e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e))
        if (isDigit(c)) digits += c;
    // atoi accepts the "+" of "+07", which from_chars would refuse; the copy supplies the
    // terminator that to_chars does not write.
    int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits == "0") exponent = 0;

    std::string out = negative ? "-" : "";
    if (exponent >= -5 && exponent <= 6) {
        if (exponent >= 0) {
            // 1500 arrives as digits "15" with exponent 3: four whole places, so two zeros are
            // appended. 123.4567 has exponent 2, and the point goes after the third digit.
            const size_t whole = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
            } else {
                out += digits.substr(0, whole);
                out += '.';
                out += digits.substr(whole);
            }
        } else {
            // 0.00025 arrives as "25" with exponent -4: three zeros follow the point, then the
            // digits.
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out += digits.front();
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

std::optional<float> NumberText::parseFloat(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text == "Infinity") return negative ? -INFINITY : INFINITY;
    if (text == "NaN") return NAN;

    // Checked here, then handed to from_chars without sign and group separators: from_chars alone would
    // also take "inf", hexadecimal and a bare "1e".
    std::string plain;
    size_t i = 0, digits = 0;
    // A comma counts only after a digit, so ",5" is refused, but group sizes are not checked:
    // "1,2,3" reads as 123.
    for (; i < text.size() && (isDigit(text[i]) || (text[i] == ',' && digits > 0)); ++i)
        if (text[i] != ',') plain += text[i], ++digits;
    if (i < text.size() && text[i] == '.') {
        plain += text[i++];
        for (; i < text.size() && isDigit(text[i]); ++i) plain += text[i], ++digits;
    }
    // Digits on either side of the point are enough: ".5" and "5." pass, a lone "." does not.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        size_t expDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) plain += text[i], ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;

    float value = 0;
    auto r = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) return std::nullopt;
    // The sign is put back last, so "-0" keeps its negative zero.
    return negative ? -value : value;
}
