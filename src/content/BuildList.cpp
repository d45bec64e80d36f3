#include "content/BuildList.h"

// Index 0 "splash" and 1, 2, 7 "start" (the menu) join the list with their scenes.
std::vector<BuildEntry> gameBuildList(const RunSceneOptions& run) {
    return {
        {8, "main", [run](Scene& scene) { buildRunScene(scene, run); }},
    };
}
