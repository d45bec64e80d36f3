// src/platform/DeviceId.h: the device's unique identifier, kept in <data-dir>/device-id.
#pragma once

#include <optional>
#include <string>

class DeviceId {
public:
    // The identifier kept in the data directory; the first time, a random one (32 hexadecimal digits)
    // is made and written atomically. When it can be neither read nor written, an identifier for this
    // session only, said once on stderr.
    // Stray temporary files of an earlier writer that was killed are removed first.
    static std::string loadOrCreate(const std::string& dataDir);
    // The identifier kept in the data directory, or nothing; writes nothing.
    static std::optional<std::string> load(const std::string& dataDir);

    // What the platform reports as this device's identifier: the one set, else a fixed one (tests and
    // tools that open no data directory).
    static const std::string& current();
    static void setCurrent(std::string id);

    static constexpr const char* fixed = "headless-device";
};
