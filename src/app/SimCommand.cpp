#include "app/Options.h"

#include <cstdio>

int runSim(const SimOptions&) {
    std::fprintf(stderr, "lanerun sim: the run scene is not built yet\n");
    return 1;
}
