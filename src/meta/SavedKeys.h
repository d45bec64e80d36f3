// src/meta/SavedKeys.h: the registry of saved state: every key the game keeps through ProtectedPrefs,
// with the type it is written and read as.
#pragma once

#include <optional>
#include <span>
#include <string_view>

enum class SavedType { Int, Float, Text };

struct SavedKey {
    std::string_view key;
    SavedType type;
};

class SavedKeys {
public:
    // Every key, in the order of the registry: economy, progress and settings, then the collections.
    static std::span<const SavedKey> all();
    // The entry of a key (case-sensitive), or nullptr for a key the game does not keep.
    static const SavedKey* find(std::string_view key);

    // "int", "float" or "text".
    static std::string_view typeName(SavedType type);
    // The type of one of those names; nothing for any other text.
    static std::optional<SavedType> parseType(std::string_view name);
};
