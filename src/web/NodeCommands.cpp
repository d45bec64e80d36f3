// The game's command line under node: `sim` and `prefs` run as on the desktop, from the same sources
// compiled to WebAssembly, so a run simulated here is the web page's arithmetic frame for frame
// (tests/determinism replays such runs in the desktop build). There is no window under node, so
// playing and screenshots say so and stop.
#include "app/Options.h"

#include <cstdio>

namespace {

constexpr int kNotHere = 2;

int notHere(const char* what) {
    std::fprintf(stderr, "lanerun: %s needs a window; this build (node) runs only sim and prefs\n", what);
    return kNotHere;
}

}  // namespace

int runShot(const ShotOptions&) { return notHere("shot"); }
int runPlay(const PlayOptions&) { return notHere("playing"); }
