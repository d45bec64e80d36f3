// src/meta/ProtectedPrefs.h: the game's one path to saved state: hashed key names, enciphered values.
//
// An entry of the platform settings store, as written here: the key is the MD5 hex of the UTF-8 of
// (game key + secretKey + device identifier); the value is the Base64 text of the DES-CBC (PKCS #7)
// ciphertext of the UTF-16LE bytes of the value's text. Integers are stored as decimal texts, floats
// in the general format with 7 significant digits. A missing or unreadable entry reads as the
// caller's default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Settings;

class ProtectedPrefs {
public:
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static std::string GetString(const std::string& key) { return GetString(key, ""); }
    static void SetInt(const std::string& key, std::int32_t value);
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue);
    static std::int32_t GetInt(const std::string& key) { return GetInt(key, 0); }
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue);
    static float GetFloat(const std::string& key) { return GetFloat(key, 0.0f); }
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();

    // Fixes secretKey, key and iv from the settings prefs.secret_key (14 lowercase letters and digits),
    // prefs.des_key_hex and prefs.des_iv_hex (16 hexadecimal digits each; the key not one of DES's weak
    // or semi-weak keys). Throws SettingsError naming the first bad one and then changes nothing. Called
    // once at start; a process that never calls it (unit tests) works with random values of its own.
    static void Configure(const Settings& settings);

private:
    static std::string md5(const std::string& key);
    static std::string encrypt(const std::string& value);
    static std::optional<std::string> decrypt(const std::string& storeValue);
    // The decrypted text of the entry, or nothing when it is missing or unreadable.
    static std::optional<std::string> read(const std::string& key);
};
