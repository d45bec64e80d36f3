// src/meta/ProtectedPrefs.h: the game's one path to saved state: hashed key names, enciphered values.
#pragma once

#include <cstdint>
#include <string>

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
};
