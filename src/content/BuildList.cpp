#include "content/BuildList.h"

std::vector<BuildEntry> gameBuildList() { return {}; }
