// src/platform/services/DeviceId.h: the device's unique identifier, kept in <data-dir>/device-id and its copy
// <data-dir>/device-id.copy.
//
// Every row of the saved state is found by a key made with the identifier, so losing it would lose
// every save: it is kept in two copies, each written whole, and the one used is the one that opens
// the saves the store holds.
#pragma once

#include <functional>
#include <optional>
#include <string>

class DeviceId {
public:
    // Whether an identifier opens the rows the store holds.
    using Opens = std::function<bool(const std::string& id)>;

    // The identifier of a data directory's saves. Of the identifiers in device-id and in its copy
    // (the file's first), the first that `opens` the store's rows; for a store without rows
    // (`storeHasRows` false, `opens` never asked), the file's, else the copy's, else, with `write`,
    // a new random one (32 hexadecimal digits). With `write` the one found is then kept in both
    // copies, each written whole (a file that held something else is kept aside as device-id.bad
    // first) and stray temporary files of earlier writers are removed.
    // Nothing when no identifier opens the rows, or a new one cannot be written: the saves must then
    // be left as they are, since rows written under an identifier that is not kept are lost. What
    // went wrong is said once on stderr.
    static std::optional<std::string> find(const std::string& dataDir, bool storeHasRows, const Opens& opens, bool write);

    // What the platform reports as this device's identifier: the one set, else a fixed one (tests and
    // tools that open no data directory).
    static const std::string& current();
    static void setCurrent(std::string id);

    static constexpr const char* fixed = "headless-device";
};
