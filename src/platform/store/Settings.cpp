/*
 * Reads a JSON object from a file or a text and answers typed lookups in it by dotted name.
 * Loading passes the whole text to parse, which builds the object or turns the JSON library's
 * exceptions into SettingsError. The typed getters all go through lookup and check the type
 * themselves, so a wrong setting is reported by name and its value is not converted.
 */
#include "platform/store/Settings.h"

#include <algorithm>
#include <fstream>
#include <sstream>

Settings Settings::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SettingsError("cannot read the settings file " + path);
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) throw SettingsError("cannot read the settings file " + path);
    return parse(text.str(), path);
}

Settings Settings::parse(const std::string& text, const std::string& sourceName) {
    try {
        nlohmann::json root = nlohmann::json::parse(text);
        if (!root.is_object()) throw SettingsError("the settings file " + sourceName + " must hold a JSON object");
        return Settings(std::move(root));
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own message quotes the text it last read, which may be a secret: only the
        // position is said, as line and column of the byte where reading stopped.
        const size_t at = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        size_t line = 1, column = 1;
        for (size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw SettingsError("the settings file " + sourceName + " is not valid JSON: a syntax error at line " +
                            std::to_string(line) + ", column " + std::to_string(column));
    } catch (const nlohmann::json::exception&) {
        throw SettingsError("the settings file " + sourceName + " is not valid JSON");
    }
}

// Walks down one object per part of the name, and gives nullptr when a part is missing or its
// parent is no object. A key that itself contains a dot cannot be reached. The pointer leads into
// root_ and is not owned by the caller.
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

// True for a value of any type, even a JSON null, which the typed getters refuse.
bool Settings::has(const std::string& name) const { return lookup(name) != nullptr; }

std::string Settings::text(const std::string& name) const {
    const auto* v = lookup(name);
    if (!v) throw SettingsError("setting " + name + " is missing");
    if (!v->is_string()) throw SettingsError("setting " + name + " must be a text");
    return v->get<std::string>();
}

double Settings::number(const std::string& name) const {
    const auto* v = lookup(name);
    if (!v) throw SettingsError("setting " + name + " is missing");
    // Whole numbers and fractions both pass, but a number in quotes does not.
    if (!v->is_number()) throw SettingsError("setting " + name + " must be a number");
    return v->get<double>();
}

bool Settings::flag(const std::string& name) const {
    const auto* v = lookup(name);
    if (!v) throw SettingsError("setting " + name + " is missing");
    if (!v->is_boolean()) throw SettingsError("setting " + name + " must be true or false");
    return v->get<bool>();
}
