// Placeholder look: flat panels and plain texts on the 1080 x 1920 layout of the UI kit.
#include "content/RunHud.h"

#include "content/UiKit.h"
#include "flow/GameControll.h"

using ui::Place;
namespace palette = ui::palette;

namespace {

// A w x h box whose centre sits (dx, dy) canvas units from an anchor point of the parent.
Place from(Vector2 anchor, float dx, float dy, float w, float h) {
    return {anchor, anchor, {dx - w / 2, dy - h / 2}, {dx + w / 2, dy + h / 2}};
}
constexpr Vector2 kTopLeft{0, 1}, kTopRight{1, 1};

// A counter in the top left corner: an icon and a number.
Text& counter(Scene& s, GameObject& parent, const char* name, float dy, Color icon, float iconRadius) {
    GameObject& box = ui::node(s, parent, name, from(kTopLeft, 250, dy, 420, 100));
    ui::image(s, box, "Icon", from({0, 0.5f}, 40, 0, 80, 80), icon).cornerRadius = iconRadius;
    return ui::label(s, box, "Text", "0", {{0, 0}, {1, 1}, {100, 0}, {0, 0}}, 64, palette::text, TextAnchor::MiddleLeft);
}

// A full-screen panel, hidden until the game shows it.
GameObject& screen(Scene& s, GameObject& parent, const char* name, Color fill) {
    GameObject& p = ui::panel(s, parent, name, Place::fill(), fill, 0);
    p.setActive(false);
    return p;
}

}  // namespace

RunHud addRunHud(Scene& s) {
    GameObject& root = ui::canvas(s, "HUD", 10);
    GameControll& flow = root.add<GameControll>();
    const Ref<GameControll> gc = &flow;

    // Counters, always on screen.
    flow.coine = &counter(s, root, "CoinCounter", -90, palette::accent, 40);
    flow.potatoCount = &counter(s, root, "PotatoCounter", -200, {0.75f, 0.55f, 0.3f, 1}, 30);
    flow.distance = &ui::label(s, root, "DistanceText", "00000000", from(kTopRight, -470, -90, 520, 100), 72,
                               palette::text, TextAnchor::MiddleRight);

    // Power-up timers down the left side.
    GameObject& power = ui::node(s, root, "PowerPanel", {{0, 0.3f}, {0, 0.8f}, {30, 0}, {230, 0}});
    flow.powerPanel = &power;

    // The in-run buttons, hidden while the runner is dead.
    GameObject& inRun = ui::node(s, root, "MainMenuPanel", Place::fill());
    flow.MainMenuPanel = &inRun;

    // Pause.
    GameObject& paused = screen(s, root, "PausePanel", palette::shade);
    const Ref<GameObject> pausedRef = &paused;
    ui::label(s, paused, "Title", "PAUSED", Place::at(0.5f, 0.72f, 900, 160), 110);
    ui::button(s, paused, "ContinueButton", "CONTINUE", Place::at(0.5f, 0.58f, 560, 150), palette::green, [gc, pausedRef] {
        if (gc) gc->isContinue();
        if (pausedRef) pausedRef->setActive(false);
    });
    ui::button(s, paused, "RestartButton", "RESTART", Place::at(0.5f, 0.48f, 560, 150), palette::accent, [gc] {
        if (gc) gc->isRestart();
    });
    ui::button(s, paused, "MainMenuButton", "MAIN MENU", Place::at(0.5f, 0.38f, 560, 150), palette::blue, [gc] {
        if (gc) gc->isMainMenu();
    });
    ui::button(s, inRun, "PauseButton", "II", from(kTopRight, -110, -110, 150, 150), palette::panelLight, [gc, pausedRef] {
        if (gc) gc->isPause();
        if (pausedRef) pausedRef->setActive(true);
    });

    // Second chance: the dial empties while the offer runs.
    GameObject& offer = screen(s, root, "SaveLifePanel", palette::shade);
    flow.SaveLifePanel = &offer;
    ui::label(s, offer, "Title", "SAVE ME?", Place::at(0.5f, 0.7f, 900, 160), 110);
    Button& save = ui::button(s, offer, "SaveLifeButton", "1 POTATO", Place::at(0.5f, 0.5f, 420, 420), palette::green, [gc] {
        if (gc) gc->SaveLife();
    });
    Image& dial = *save.gameObject().get<Image>();
    dial.fillMethod = FillMethod::Radial360;
    dial.cornerRadius = 210;
    flow.saveButton = &save.gameObject();

    // Game over.
    GameObject& over = screen(s, root, "GameOverPanel", palette::panel);
    flow.GameOverPanel = &over;
    ui::label(s, over, "Title", "GAME OVER", Place::at(0.5f, 0.84f, 900, 160), 110);
    const char* starNames[3] = {"Star1", "Star2", "Star3"};
    for (int i = 0; i < 3; ++i) {
        Image& star = ui::image(s, over, starNames[i], Place::at(0.3f + 0.2f * float(i), 0.72f, 180, 180), palette::accent);
        star.cornerRadius = 40;
        flow.starsRate[size_t(i)] = &star.gameObject();
    }
    auto row = [&](const char* name, const char* caption, float y) {
        const std::string n = name;
        ui::label(s, over, n + "Label", caption, Place::at(0.32f, y, 400, 100), 56, palette::dim, TextAnchor::MiddleLeft);
        return &ui::label(s, over, n + "Value", "0", Place::at(0.68f, y, 400, 100), 64, palette::text, TextAnchor::MiddleRight);
    };
    flow.goCoin = row("Coins", "COINS", 0.62f);
    flow.goScore = row("Score", "SCORE", 0.56f);
    flow.goBScore = row("Best", "BEST", 0.50f);
    ui::button(s, over, "RestartButton", "RESTART", Place::at(0.5f, 0.40f, 560, 150), palette::green, [gc] {
        if (gc) gc->isRestart();
    });
    ui::button(s, over, "MainMenuButton", "MAIN MENU", Place::at(0.5f, 0.31f, 560, 150), palette::blue, [gc] {
        if (gc) gc->isMainMenu();
    });
    ui::button(s, over, "VideoAdButton", "VIDEO AD", Place::at(0.29f, 0.21f, 420, 130), palette::panelLight, [gc] {
        if (gc) gc->ShowINTERTITIALVIDEO();
    });
    ui::button(s, over, "RewardedAdButton", "REWARDED AD", Place::at(0.71f, 0.21f, 420, 130), palette::panelLight, [gc] {
        if (gc) gc->ShowREWARDED();
    });

    return {root, flow, power};
}
