// src/server/Secrets.h: account identifiers and tokens, and how the server keeps tokens (a hash only).
#pragma once

#include <string>
#include <string_view>

// `bytes` bytes from the system's random source, as lower-case hex.
std::string randomHex(size_t bytes);
// SHA-256 of the text, as lower-case hex.
std::string sha256Hex(std::string_view text);
// Whether the text is exactly `digits` lower-case hex digits.
bool isHex(std::string_view text, size_t digits);
// Compares two texts in a time that depends on their lengths only.
bool sameSecret(std::string_view a, std::string_view b);
