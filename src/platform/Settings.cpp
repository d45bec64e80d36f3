/*
 * Reads a JSON settings file and hands out typed values by dotted name. Every getter goes through
 * one lookup, then checks the JSON type, so a missing or mistyped setting throws SettingsError
 * instead of giving a default. Only has() asks without throwing.
 */
#include "platform/Settings.h"

#include <fstream>
#include <sstream>

Settings Settings::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw SettingsError("cannot read the settings file " + path);
    try {
        return Settings(nlohmann::json::parse(in));
    } catch (const nlohmann::json::exception& e) {
        throw SettingsError("the settings file " + path + " is not valid JSON: " + e.what());
    }
}

// Goes down one object per dotted part: "a.b" finds "a" in the root, then "b" inside it. A missing
// key, or a value that is no object with parts still to go, gives nullptr. The result points into
// root_.
const nlohmann::json* Settings::lookup(const std::string& name) const {
    const nlohmann::json* cur = &root_;
    std::stringstream ss(name);
    std::string part;
    while (std::getline(ss, part, '.')) {
        if (!cur->is_object()) return nullptr;
        auto it = cur->find(part);
        if (it == cur->end()) return nullptr;
        cur = &*it;
    }
    return cur;
}

bool Settings::has(const std::string& name) const { return lookup(name) != nullptr; }

std::string Settings::text(const std::string& name) const {
    const auto* v = lookup(name);
    if (!v) throw SettingsError("setting " + name + " is missing");
    if (!v->is_string()) throw SettingsError("setting " + name + " must be a text");
    return v->get<std::string>();
}

// Whole numbers pass too and are converted to double.
double Settings::number(const std::string& name) const {
    const auto* v = lookup(name);
    if (!v) throw SettingsError("setting " + name + " is missing");
    if (!v->is_number()) throw SettingsError("setting " + name + " must be a number");
    return v->get<double>();
}

bool Settings::flag(const std::string& name) const {
    const auto* v = lookup(name);
    if (!v) throw SettingsError("setting " + name + " is missing");
    if (!v->is_boolean()) throw SettingsError("setting " + name + " must be true or false");
    return v->get<bool>();
}
