// src/platform/store/Crypto.h: the cryptographic and text primitives of the saved state: MD5, DES-CBC with
// PKCS #7 padding, Base64, hexadecimal keys and UTF-8 <-> UTF-16LE. Byte strings are std::string.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class Crypto {
public:
    // A DES key or initialisation vector.
    using Block = std::array<std::uint8_t, 8>;

    // The MD5 digest of the bytes as 32 lowercase hexadecimal digits, in digest order.
    static std::string md5Hex(std::string_view bytes);

    // Whether DES refuses the key: one of its 4 weak or 12 semi-weak keys (parity bits ignored).
    static bool isWeakDesKey(const Block& key);
    // The whole message enciphered from its first block with `iv`, padded to whole blocks (PKCS #7).
    static std::string desCbcEncrypt(const Block& key, const Block& iv, std::string_view plain);
    // The reverse; nothing when the length is not a positive multiple of 8 or the padding is wrong.
    static std::optional<std::string> desCbcDecrypt(const Block& key, const Block& iv, std::string_view cipher);

    // Base64, standard alphabet, "=" padding, no line breaks.
    static std::string base64Encode(std::string_view bytes);
    // Nothing unless the text is exactly that form.
    static std::optional<std::string> base64Decode(std::string_view text);

    // Exactly 16 hexadecimal digits (either case) as 8 bytes; nothing for any other text.
    static std::optional<Block> blockFromHex(std::string_view hex);

    // UTF-16 little-endian bytes, no byte-order mark; malformed UTF-8 sequences become U+FFFD.
    static std::string utf8ToUtf16le(std::string_view utf8);
    // The reverse; nothing for an odd number of bytes or an unpaired surrogate.
    static std::optional<std::string> utf16leToUtf8(std::string_view utf16le);

    // Bytes from the operating system's random source.
    static void randomBytes(std::span<std::uint8_t> out);
};
