// Stand-in until the protected store lands: plain values in memory, same interface.
#include "meta/ProtectedPrefs.h"

#include <map>

static std::map<std::string, std::string>& store() {
    static std::map<std::string, std::string> s;
    return s;
}
void ProtectedPrefs::SetString(const std::string& key, const std::string& value) { store()[key] = value; }
std::string ProtectedPrefs::GetString(const std::string& key, const std::string& def) {
    auto it = store().find(key);
    return it == store().end() ? def : it->second;
}
void ProtectedPrefs::SetInt(const std::string& key, std::int32_t v) { store()[key] = std::to_string(v); }
std::int32_t ProtectedPrefs::GetInt(const std::string& key, std::int32_t def) {
    auto it = store().find(key);
    if (it == store().end()) return def;
    try { return std::stoi(it->second); } catch (...) { return def; }
}
void ProtectedPrefs::SetFloat(const std::string& key, float v) { store()[key] = std::to_string(v); }
float ProtectedPrefs::GetFloat(const std::string& key, float def) {
    auto it = store().find(key);
    if (it == store().end()) return def;
    try { return std::stof(it->second); } catch (...) { return def; }
}
bool ProtectedPrefs::HasKey(const std::string& key) { return store().count(key) != 0; }
void ProtectedPrefs::DeleteKey(const std::string& key) { store().erase(key); }
void ProtectedPrefs::DeleteAll() { store().clear(); }
void ProtectedPrefs::Save() {}
