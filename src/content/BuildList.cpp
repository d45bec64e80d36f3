#include "content/BuildList.h"

#include "content/ContentCheck.h"
#include "content/MenuScene.h"
#include "content/SplashScene.h"

// Index 0 is the splash; 1, 2 and 7 are the menu ("start"); 8 is the run ("main"). The content tables
// are checked first: a kind without its picture or sound stops the game here, by name.
std::vector<BuildEntry> gameBuildList(const RunSceneOptions& run) {
    static const bool checked = (content::checkContent(), true);
    (void)checked;
    return {
        {0, "splash", buildSplashScene},
        {1, "start", buildMenuScene},
        {2, "start", buildMenuScene},
        {7, "start", buildMenuScene},
        {8, "main", [run](Scene& scene) { buildRunScene(scene, run); }},
    };
}
