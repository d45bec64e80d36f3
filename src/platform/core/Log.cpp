/*
 * Sends both kinds of line through one helper, which writes by length and adds the newline.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace {
void put(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}
}  // namespace

void Log::debug(std::string_view line) {
    if (verbose) put(line);
}

void Log::warn(std::string_view line) { put(line); }
