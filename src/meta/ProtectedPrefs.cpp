/*
 * Stores game values under hashed names and as enciphered text in the current SettingsStore. The
 * typed setters turn a value into text and go through SetString, while the getters go through
 * read, which hashes the name, looks it up and deciphers the result. Both directions share one set
 * of constants, fixed by Configure or drawn at random on first use. Configure therefore has to run
 * before the first access: entries written under other constants are looked up under other names
 * afterwards.
 */
#include "meta/ProtectedPrefs.h"

#include "platform/core/NumberText.h"
#include "platform/services/DeviceId.h"
#include "platform/store/Crypto.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>

namespace {

struct Constants {
    std::string secretKey;
    Crypto::Block key{};
    Crypto::Block iv{};
};

bool validSecret(const std::string& s) {
    return s.size() == 14 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Values for a process that configures nothing: its store lives in memory, so no one needs to read
// them back later.
Constants randomConstants() {
    // The array also holds the closing null character, so the modulus below is 36, not the array
    // size. A byte of 200 gives 200 % 36 = 20, the letter u.
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    Constants c;
    std::uint8_t raw[14];
    Crypto::randomBytes(raw);
    for (std::uint8_t b : raw) c.secretKey += alphabet[b % 36];
    // Draws again until the key passes the same test that Configure applies to a configured one.
    do Crypto::randomBytes(c.key);
    while (Crypto::isWeakDesKey(c.key));
    Crypto::randomBytes(c.iv);
    return c;
}

// Handed out by reference because Configure and constants() both assign to it. Empty means that
// neither has run yet.
std::optional<Constants>& configured() {
    static std::optional<Constants> c;
    return c;
}

const Constants& constants() {
    auto& c = configured();
    if (!c) c = randomConstants();
    return *c;
}

}  // namespace

void ProtectedPrefs::Configure(const Settings& settings) {
    // Everything is gathered in this local and moved into place after the last check, so a throw
    // leaves the earlier constants in force.
    Constants c;
    c.secretKey = settings.text("prefs.secret_key");
    if (!validSecret(c.secretKey)) throw SettingsError("setting prefs.secret_key must be 14 lowercase letters and digits");
    const auto key = Crypto::blockFromHex(settings.text("prefs.des_key_hex"));
    if (!key) throw SettingsError("setting prefs.des_key_hex must be 16 hexadecimal digits");
    if (Crypto::isWeakDesKey(*key)) throw SettingsError("setting prefs.des_key_hex is a weak or semi-weak DES key");
    const auto iv = Crypto::blockFromHex(settings.text("prefs.des_iv_hex"));
    if (!iv) throw SettingsError("setting prefs.des_iv_hex must be 16 hexadecimal digits");
    c.key = *key;
    c.iv = *iv;
    configured() = std::move(c);
}

// The device identifier is part of the name, so a store copied to a device with another identifier
// finds none of its entries. HasKey and DeleteKey must hash in the same way as SetString, or they
// would miss what it wrote.
std::string ProtectedPrefs::md5(const std::string& key) {
    return Crypto::md5Hex(key + constants().secretKey + DeviceId::current());
}

// The text "1500" becomes 8 bytes of UTF-16LE, 16 bytes after padding and 24 characters of Base64.
std::string ProtectedPrefs::encrypt(const std::string& value) {
    const Constants& c = constants();
    return Crypto::base64Encode(Crypto::desCbcEncrypt(c.key, c.iv, Crypto::utf8ToUtf16le(value)));
}

std::optional<std::string> ProtectedPrefs::decrypt(const std::string& storeValue) {
    const Constants& c = constants();
    const auto cipher = Crypto::base64Decode(storeValue);
    if (!cipher) return std::nullopt;
    const auto plain = Crypto::desCbcDecrypt(c.key, c.iv, *cipher);
    if (!plain) return std::nullopt;
    return Crypto::utf16leToUtf8(*plain);
}

// An absent entry and an undecipherable one both come back as nothing. HasKey does tell them
// apart, as it looks at the name alone, so a key it reports can still read as the default.
std::optional<std::string> ProtectedPrefs::read(const std::string& key) {
    const std::string* stored = SettingsStore::current().get(md5(key));
    if (!stored) return std::nullopt;
    return decrypt(*stored);
}

void ProtectedPrefs::SetString(const std::string& key, const std::string& value) {
    SettingsStore::current().set(md5(key), encrypt(value));
}

std::string ProtectedPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto text = read(key);
    if (text) return std::move(*text);
    return defaultValue;
}

void ProtectedPrefs::SetInt(const std::string& key, std::int32_t value) { SetString(key, NumberText::formatInt(value)); }

std::int32_t ProtectedPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
    const auto text = read(key);
    if (!text) return defaultValue;
    // Text that deciphers but does not parse as an integer also falls back to the default.
    return NumberText::parseInt(*text).value_or(defaultValue);
}

void ProtectedPrefs::SetFloat(const std::string& key, float value) { SetString(key, NumberText::formatFloat(value)); }

float ProtectedPrefs::GetFloat(const std::string& key, float defaultValue) {
    const auto text = read(key);
    if (!text) return defaultValue;
    return NumberText::parseFloat(*text).value_or(defaultValue);
}

bool ProtectedPrefs::HasKey(const std::string& key) { return SettingsStore::current().hasKey(md5(key)); }

void ProtectedPrefs::DeleteKey(const std::string& key) { SettingsStore::current().deleteKey(md5(key)); }

// Acts on the whole current store, without picking out the entries written through this class.
void ProtectedPrefs::DeleteAll() { SettingsStore::current().deleteAll(); }

// The setters above do not call save themselves; a caller that wants it has to ask here.
void ProtectedPrefs::Save() { SettingsStore::current().save(); }
