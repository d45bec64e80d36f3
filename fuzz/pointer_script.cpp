// The pointer-script parser of --input: any bytes as a script. A bad line gives a SessionError
// naming it; every event read has a frame from 1 and finite coordinates.
#include "app/PointerScript.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const PointerScript script = readPointerScript(in, "fuzz.jsonl");
        for (const auto& [frame, e] : script) {
            if (frame < 1 || !std::isfinite(e.x) || !std::isfinite(e.y)) std::abort();
            if (e.dt && !(*e.dt >= 0 && *e.dt <= 10)) std::abort();
        }
    } catch (const SessionError& e) {
        if (e.exitCode != 2 || std::string(e.what()).rfind("fuzz.jsonl:", 0) != 0) std::abort();
    }
    return 0;
}
