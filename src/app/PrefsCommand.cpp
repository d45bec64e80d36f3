#include "app/Options.h"

#include <cstdio>

int runPrefs(const PrefsOptions&) {
    std::fprintf(stderr, "lanerun prefs: the protected store is not built yet\n");
    return 1;
}
