/*
 * Makes random identifiers and SHA-256 hashes as lower-case hex, and checks and compares such
 * texts; nothing is kept between calls.
 */
#include "server/Secrets.h"

#include <nettle/sha2.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace {

// Two digits a byte, high half first: 63 gives digits 3 and 15, "3f".
std::string hex(const unsigned char* data, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

}  // namespace

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    size_t got = 0;
    while (got < bytes) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what it has.
        const ssize_t n = getrandom(buf.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random source");
        }
        got += size_t(n);
    }
    return hex(buf.data(), bytes);
}

std::string sha256Hex(std::string_view text) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
    return hex(digest, sizeof digest);
}

// Upper case is refused, so a value has one spelling, the one hex() writes.
bool isHex(std::string_view text, size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered without leaving early, so the time doesn't show where the texts
    // part.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
