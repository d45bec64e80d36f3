/*
 * Turns byte strings into digests, ciphertext and text encodings, with Nettle for MD5, DES and
 * Base64 and ICU for Unicode. The functions share no state and build their contexts on the stack,
 * so they can be called in any order. The decoding directions return nothing for malformed input,
 * while desCbcEncrypt and utf8ToUtf16le throw for a weak key or an overlong text. The small
 * helpers adapt types for Nettle and classify characters without regard to the locale.
 */
#include "platform/store/Crypto.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>
#include <unicode/ustring.h>

#include <sys/random.h>
#include <cerrno>
#include <random>
#include <stdexcept>

namespace {

const std::uint8_t* bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
std::uint8_t* bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

// Nettle's CBC functions call the cipher through a pointer that takes an untyped context. These
// two adapters have exactly that signature, so no function pointer has to be cast to a type it
// does not have.
void desEncryptBlocks(const void* ctx, size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void desDecryptBlocks(const void* ctx, size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

// The value 0 to 15, or -1 for any other character; callers must test the sign before shifting.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Crypto::md5Hex(std::string_view data) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), bytes(data));
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex(2 * sizeof digest, '0');
    for (size_t i = 0; i < sizeof digest; ++i) {
        // The high half comes first, so a byte 0xa7 is written as "a7".
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 0xf];
    }
    return hex;
}

// Builds a key schedule only for the return value, which is 0 for a weak key. The same test makes
// desCbcEncrypt throw and desCbcDecrypt return nothing.
bool Crypto::isWeakDesKey(const Block& key) {
    des_ctx ctx;
    return des_set_key(&ctx, key.data()) == 0;
}

std::string Crypto::desCbcEncrypt(const Block& key, const Block& iv, std::string_view plain) {
    des_ctx ctx;
    if (!des_set_key(&ctx, key.data())) throw std::invalid_argument("DES refuses a weak key");
    // Five bytes of text get three bytes of value 3, and eight bytes get eight of value 8. Since
    // there is always padding, decryption can tell it from the text.
    const size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;  // 1..8: a whole block when aligned
    std::string buf(plain);
    buf.append(pad, static_cast<char>(pad));
    // Nettle overwrites the vector with the last cipher block as it goes, so it works on a copy
    // and the caller's stays as it was.
    Block chain = iv;
    cbc_encrypt(&ctx, desEncryptBlocks, DES_BLOCK_SIZE, chain.data(), buf.size(), bytes(buf), bytes(buf));
    return buf;
}

std::optional<std::string> Crypto::desCbcDecrypt(const Block& key, const Block& iv, std::string_view cipher) {
    if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return std::nullopt;
    des_ctx ctx;
    if (!des_set_key(&ctx, key.data())) return std::nullopt;
    std::string buf(cipher.size(), '\0');
    Block chain = iv;
    cbc_decrypt(&ctx, desDecryptBlocks, DES_BLOCK_SIZE, chain.data(), buf.size(), bytes(buf), bytes(cipher));
    // The last byte tells the padding's length: if it is 3, the last three bytes must all be 3.
    // The buffer holds at least one block and the length is at most 8, so the subtraction below
    // cannot wrap.
    const auto pad = static_cast<std::uint8_t>(buf.back());
    if (pad < 1 || pad > DES_BLOCK_SIZE) return std::nullopt;
    for (size_t i = buf.size() - pad; i < buf.size(); ++i)
        if (static_cast<std::uint8_t>(buf[i]) != pad) return std::nullopt;
    buf.resize(buf.size() - pad);
    return buf;
}

std::string Crypto::base64Encode(std::string_view data) {
    std::string text(BASE64_ENCODE_RAW_LENGTH(data.size()), '\0');
    base64_encode_raw(text.data(), data.size(), bytes(data));
    return text;
}

std::optional<std::string> Crypto::base64Decode(std::string_view text) {
    // Nettle's decoder skips white space and accepts a missing pad; a stored value must be exact.
    if (text.size() % 4 != 0) return std::nullopt;
    // Finds where the data characters end, leaving out one or two closing pads: "QQ==" has a body
    // of 2 and "QUI=" of 3. An "=" further forward stays in the body and is refused by the loop.
    size_t body = text.size();
    if (body > 0 && text[body - 1] == '=') --body;
    if (body > 0 && text[body - 1] == '=' && text.size() - body < 2) --body;
    for (size_t i = 0; i < body; ++i)
        if (!isBase64Char(text[i])) return std::nullopt;
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    // The macro gives an upper bound; the decoder sets the true length, to which the buffer is
    // then cut.
    std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
    size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, bytes(out), text.size(), text.data()) || !base64_decode_final(&ctx))
        return std::nullopt;
    out.resize(length);
    return out;
}

std::optional<Crypto::Block> Crypto::blockFromHex(std::string_view hex) {
    Block block{};
    if (hex.size() != 2 * block.size()) return std::nullopt;
    for (size_t i = 0; i < block.size(); ++i) {
        const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "A7" this is 10 << 4 | 7, or 167.
        block[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return block;
}

std::string Crypto::utf8ToUtf16le(std::string_view utf8) {
    // ICU counts in int32_t, so the limit keeps the casts below in range.
    if (utf8.size() > static_cast<size_t>(INT32_MAX / 2)) throw std::length_error("text too long to store");
    std::u16string units(utf8.size(), u'\0');  // never more UTF-16 units than UTF-8 bytes
    int32_t length = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) throw std::runtime_error("UTF-8 conversion failed");
    std::string out(2 * static_cast<size_t>(length), '\0');
    for (int32_t i = 0; i < length; ++i) {
        // The low byte goes first whatever the machine's byte order: U+00E9 becomes E9 00.
        out[2 * size_t(i)] = static_cast<char>(units[i] & 0xff);
        out[2 * size_t(i) + 1] = static_cast<char>(units[i] >> 8);
    }
    return out;
}

std::optional<std::string> Crypto::utf16leToUtf8(std::string_view utf16le) {
    // The limit also covers the output: a quarter of INT32_MAX units at 3 bytes each still fits an
    // int32_t.
    if (utf16le.size() % 2 != 0 || utf16le.size() > static_cast<size_t>(INT32_MAX / 2)) return std::nullopt;
    std::u16string units(utf16le.size() / 2, u'\0');
    // Each byte is made unsigned before it is widened, or one from 0x80 up could carry its sign
    // into the other half of the unit.
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<std::uint8_t>(utf16le[2 * i]) |
                                         static_cast<std::uint8_t>(utf16le[2 * i + 1]) << 8);
    std::string out(3 * units.size(), '\0');  // at most 3 UTF-8 bytes per UTF-16 unit
    int32_t length = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, units.data(), static_cast<int32_t>(units.size()),
                &err);
    if (U_FAILURE(err)) return std::nullopt;
    out.resize(static_cast<size_t>(length));
    return out;
}

void Crypto::randomBytes(std::span<std::uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        // The call may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop goes on from what is done. Any other error leaves the rest to the fallback, which
        // keeps the bytes already filled.
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n > 0) done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR) break;
    }
    if (done < out.size()) {  // no getrandom: the library's source
        std::random_device rd;
        for (; done < out.size(); ++done) out[done] = static_cast<std::uint8_t>(rd());
    }
}
