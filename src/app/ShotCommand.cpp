#include "app/Options.h"

#include <cstdio>

int runShot(const ShotOptions&) {
    std::fprintf(stderr, "lanerun shot: the window backend is not built yet\n");
    return 1;
}
