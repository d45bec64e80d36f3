// src/platform/web/compat/WebCompat.h: what emscripten's C++ library (libc++ 13) and C library lack
// of what the engine layer uses, put in front of every source of the web build.
//
// Each piece stands in for the standard or system call of the same name, with its behaviour where
// the engine relies on it; none of it is compiled into the desktop build.
#pragma once

#ifdef __cplusplus
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

// After the standard headers: the toolchain's <sys/random.h> uses size_t without declaring it.
#include <sys/random.h>
#include <unistd.h>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
#endif

// Floats in scientific notation with a fixed count of digits: printf's %e gives the same correctly
// rounded digits.
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
    const char* pattern = format == chars_format::scientific ? "%.*e" : format == chars_format::fixed ? "%.*f" : "%.*g";
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, pattern, precision, double(value));
    if (n < 0 || n >= int(sizeof buf) || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buf, size_t(n));
    return {first + n, errc()};
}

// Plain decimal or scientific text into a float (the caller has checked its shape).
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc()};
}

}  // namespace std

// getrandom is declared but not provided: getentropy gives up to 256 bytes a call.
inline ssize_t lanerun_web_getrandom(void* buf, size_t size, unsigned) {
    const size_t n = size < 256 ? size : 256;
    return getentropy(buf, n) == 0 ? ssize_t(n) : -1;
}
#define getrandom lanerun_web_getrandom

// No renameat2: callers fall back to rename on EINVAL.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
inline int renameat2(int, const char*, int, const char*, unsigned) {
    errno = EINVAL;
    return -1;
}
#endif
#endif
