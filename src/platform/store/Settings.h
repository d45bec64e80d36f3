// src/platform/store/Settings.h: the shipped settings (config/settings.json), read once at start.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// A missing or malformed setting; the message names it.
struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Settings {
public:
    Settings() = default;
    explicit Settings(nlohmann::json root) : root_(std::move(root)) {}
    // Reads a JSON file; throws SettingsError when it cannot be read or parsed.
    static Settings load(const std::string& path);
    // The settings of a JSON text holding an object. A syntax error names the source and the line
    // and column, never the text around it (a secret may stand there).
    static Settings parse(const std::string& text, const std::string& sourceName);

    // Values by dotted name ("prefs.secret_key"); each throws SettingsError naming the setting.
    std::string text(const std::string& name) const;
    double number(const std::string& name) const;
    bool flag(const std::string& name) const;
    bool has(const std::string& name) const;

    // The settings the running program was started with.
    static inline Settings* current = nullptr;

private:
    const nlohmann::json* lookup(const std::string& name) const;
    nlohmann::json root_ = nlohmann::json::object();
};
