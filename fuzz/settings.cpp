// The settings loader: any text as a settings file, then the store's settings read from it. Bad
// input gives a SettingsError, never a crash, and a syntax error's message is the file, a line and a
// column, and nothing of the text.
#include "platform/store/Settings.h"
#include "meta/ProtectedPrefs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const Settings s = Settings::parse(text, "settings.json");
        for (const char* name : {"prefs.secret_key", "gift.time_service_url", "ads.load_delay_s", "ads.enabled", "a.b.c"}) {
            try {
                (void)s.has(name);
                (void)s.text(name);
            } catch (const SettingsError&) {}
            try {
                (void)s.number(name);
            } catch (const SettingsError&) {}
            try {
                (void)s.flag(name);
            } catch (const SettingsError&) {}
        }
        ProtectedPrefs::Configure(s);
    } catch (const SettingsError& e) {
        // A syntax error says where, never what stands there.
        const std::string said = e.what();
        const std::string head = "the settings file settings.json is not valid JSON: a syntax error at line ";
        if (said.rfind(head, 0) == 0) {
            unsigned line = 0, column = 0;
            char end = 0;
            if (std::sscanf(said.c_str() + head.size(), "%u, column %u%c", &line, &column, &end) != 2) std::abort();
        }
    }
    return 0;
}
