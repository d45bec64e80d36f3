// The two UTF-8 / UTF-16 conversions the saved state uses, for the web build, which ships no ICU.
// They behave as ICU's do for what the engine asks of them: the first replaces bad UTF-8 with the
// substitution character; the second fails on a lone surrogate.
#pragma once

#include <cstdint>

// Converts between UTF-8 and UTF-16 in caller-supplied buffers. Both functions go on counting past
// the capacity, so the reported length is the size needed even when the result does not fit. They
// return at once if the error code already holds a failure, which lets calls be chained with one
// check at the end. Lengths are explicit and no terminator is written.
typedef char16_t UChar;
typedef int32_t UChar32;
enum UErrorCode { U_ZERO_ERROR = 0, U_INVALID_CHAR_FOUND = 10, U_BUFFER_OVERFLOW_ERROR = 15 };
inline bool U_FAILURE(UErrorCode e) { return e > U_ZERO_ERROR; }

inline UChar* u_strFromUTF8WithSub(UChar* dest, int32_t capacity, int32_t* length, const char* src, int32_t srcLength,
                                   UChar32 sub, int32_t* substitutions, UErrorCode* err) {
    if (U_FAILURE(*err)) return nullptr;
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int32_t out = 0, subs = 0, i = 0;
    // Writes one code point as one or two units. U+1F600 leaves 0xF600 after the subtraction,
    // giving 0xD83D and 0xDE00. A pair is written only when both halves fit.
    auto put = [&](UChar32 c) {
        if (c >= 0x10000) {
            if (out + 1 < capacity) {
                dest[out] = UChar(0xD800 + ((c - 0x10000) >> 10));
                dest[out + 1] = UChar(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            out += 2;
        } else {
            if (out < capacity) dest[out] = UChar(c);
            ++out;
        }
    };
    while (i < srcLength) {
        const unsigned char b = s[i];
        int need = 0;
        UChar32 c = 0, min = 0;
        if (b < 0x80) {
            put(b);
            ++i;
            continue;
        }
        // Lead bytes C0 and C1 are left out because they could only start overlong forms; min
        // catches the longer overlong forms, such as E0 80 80.
        if (b >= 0xC2 && b <= 0xDF) need = 1, c = b & 0x1F, min = 0x80;
        else if (b >= 0xE0 && b <= 0xEF) need = 2, c = b & 0x0F, min = 0x800;
        else if (b >= 0xF0 && b <= 0xF4) need = 3, c = b & 0x07, min = 0x10000;
        else {
            put(sub);
            ++subs;
            ++i;
            continue;
        }
        int k = 1;
        // Stops at the first byte that is not a continuation, so k ends as the number of bytes
        // consumed. For E2 82 41 it stops at k = 2: one substitution, and 41 is then read as a
        // letter of its own.
        for (; k <= need && i + k < srcLength && (s[i + k] & 0xC0) == 0x80; ++k) c = (c << 6) | (s[i + k] & 0x3F);
        if (k <= need || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            put(sub);
            ++subs;
            i += k;  // a broken sequence is one substitution
            continue;
        }
        put(c);
        i += need + 1;
    }
    if (length) *length = out;
    if (substitutions) *substitutions = subs;
    // A result that fills the buffer exactly is no overflow.
    if (out > capacity) *err = U_BUFFER_OVERFLOW_ERROR;
    return dest;
}

inline char* u_strToUTF8(char* dest, int32_t capacity, int32_t* length, const UChar* src, int32_t srcLength,
                         UErrorCode* err) {
    if (U_FAILURE(*err)) return nullptr;
    int32_t out = 0;
    // Bytes past the capacity are counted but not stored, so an overflowing result may end in the
    // middle of a character.
    auto put = [&](unsigned char c) {
        if (out < capacity) dest[out] = char(c);
        ++out;
    };
    for (int32_t i = 0; i < srcLength; ++i) {
        UChar32 c = src[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < srcLength && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
            // Joins a pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            *err = U_INVALID_CHAR_FOUND;
            // Leaves before the length is set; dest may already hold the text up to this point.
            return nullptr;
        }
        // One to four bytes by size of the code point; U+20AC, for instance, becomes E2 82 AC.
        if (c < 0x80) put((unsigned char)c);
        else if (c < 0x800) put((unsigned char)(0xC0 | (c >> 6))), put((unsigned char)(0x80 | (c & 0x3F)));
        else if (c < 0x10000)
            put((unsigned char)(0xE0 | (c >> 12))), put((unsigned char)(0x80 | ((c >> 6) & 0x3F))),
                put((unsigned char)(0x80 | (c & 0x3F)));
        else
            put((unsigned char)(0xF0 | (c >> 18))), put((unsigned char)(0x80 | ((c >> 12) & 0x3F))),
                put((unsigned char)(0x80 | ((c >> 6) & 0x3F))), put((unsigned char)(0x80 | (c & 0x3F)));
    }
    if (length) *length = out;
    if (out > capacity) *err = U_BUFFER_OVERFLOW_ERROR;
    return dest;
}
