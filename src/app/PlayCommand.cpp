#include "app/Options.h"

#include <cstdio>

int runPlay(const PlayOptions&) {
    std::fprintf(stderr, "lanerun: the window backend is not built yet; try lanerun sim\n");
    return 1;
}
