// Placeholder look: flat coloured panels and plain texts on a 1080 x 1920 reference canvas.
#include "content/RunHud.h"

#include "flow/GameControll.h"

#include "platform/Scene.h"
#include "platform/UI.h"

#include <functional>
#include <string>

namespace {

struct Place {
    Vector2 anchorMin, anchorMax, offsetMin{0, 0}, offsetMax{0, 0};
};

// A rectangle of the given size whose centre sits `at` (canvas units) from an anchor point.
Place box(Vector2 anchor, Vector2 at, Vector2 size) {
    return {anchor, anchor, at - size * 0.5f, at + size * 0.5f};
}
const Place kFull{{0, 0}, {1, 1}};

constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kPanel{0.12f, 0.14f, 0.2f, 0.92f};
constexpr Color kButton{0.95f, 0.6f, 0.1f, 1};
constexpr Color kGold{1, 0.8f, 0.1f, 1};

GameObject& node(Scene& s, GameObject& parent, const char* name, Place p) {
    GameObject& o = s.create(name, &parent);
    o.add<UIRect>(p.anchorMin, p.anchorMax, p.offsetMin, p.offsetMax);
    return o;
}

Image& image(GameObject& o, Color c, float radius = 0) {
    Image& img = o.add<Image>();
    img.color = c;
    img.cornerRadius = radius;
    return img;
}

Text& label(Scene& s, GameObject& parent, const char* name, Place p, std::string text, int size,
            TextAnchor align = TextAnchor::MiddleCenter) {
    Text& t = node(s, parent, name, p).add<Text>();
    t.text = std::move(text);
    t.fontSize = size;
    t.alignment = align;
    return t;
}

GameObject& button(Scene& s, GameObject& parent, const char* name, Place p, const char* caption,
                   std::function<void()> onClick) {
    GameObject& b = node(s, parent, name, p);
    image(b, kButton, 36);
    b.add<Button>(std::move(onClick));
    label(s, b, "Label", kFull, caption, 56);
    return b;
}

GameObject& panel(Scene& s, GameObject& parent, const char* name, Color fill) {
    GameObject& p = node(s, parent, name, kFull);
    image(p, fill);
    p.setActive(false);
    return p;
}

}  // namespace

RunHud addRunHud(Scene& s) {
    GameObject& root = s.create("HUD");
    root.add<Canvas>().sortOrder = 10;
    root.add<UIRect>(kFull.anchorMin, kFull.anchorMax);
    GameControll& flow = root.add<GameControll>();
    const Ref<GameControll> gc = &flow;
    const Vector2 topLeft{0, 1}, topRight{1, 1}, centre{0.5f, 0.5f};

    // Counters, always on screen.
    GameObject& coins = node(s, root, "CoinCounter", box(topLeft, {250, -90}, {420, 100}));
    image(node(s, coins, "CoinIcon", box({0, 0.5f}, {40, 0}, {80, 80})), kGold, 40);
    flow.coine = &label(s, coins, "CoinText", {{0, 0}, {1, 1}, {100, 0}, {0, 0}}, "0", 64, TextAnchor::MiddleLeft);
    GameObject& potatoes = node(s, root, "PotatoCounter", box(topLeft, {250, -200}, {420, 100}));
    image(node(s, potatoes, "PotatoIcon", box({0, 0.5f}, {40, 0}, {80, 80})), {0.75f, 0.55f, 0.3f, 1}, 30);
    flow.potatoCount = &label(s, potatoes, "PotatoText", {{0, 0}, {1, 1}, {100, 0}, {0, 0}}, "0", 56, TextAnchor::MiddleLeft);
    flow.distance = &label(s, root, "DistanceText", box(topRight, {-470, -90}, {520, 100}), "00000000", 72,
                           TextAnchor::MiddleRight);

    // Power-up timers down the left side.
    GameObject& power = node(s, root, "PowerPanel", {{0, 0.3f}, {0, 0.8f}, {30, 0}, {230, 0}});
    flow.powerPanel = &power;

    // The in-run buttons, hidden while the runner is dead.
    GameObject& inRun = node(s, root, "MainMenuPanel", kFull);
    flow.MainMenuPanel = &inRun;

    // Pause.
    GameObject& paused = panel(s, root, "PausePanel", kDim);
    const Ref<GameObject> pausedRef = &paused;
    label(s, paused, "Title", box(centre, {0, 420}, {900, 160}), "PAUSED", 110);
    button(s, paused, "ContinueButton", box(centre, {0, 150}, {560, 150}), "CONTINUE", [gc, pausedRef] {
        if (gc) gc->isContinue();
        if (pausedRef) pausedRef->setActive(false);
    });
    button(s, paused, "RestartButton", box(centre, {0, -50}, {560, 150}), "RESTART", [gc] {
        if (gc) gc->isRestart();
    });
    button(s, paused, "MainMenuButton", box(centre, {0, -250}, {560, 150}), "MAIN MENU", [gc] {
        if (gc) gc->isMainMenu();
    });
    button(s, inRun, "PauseButton", box(topRight, {-110, -110}, {150, 150}), "II", [gc, pausedRef] {
        if (gc) gc->isPause();
        if (pausedRef) pausedRef->setActive(true);
    });

    // Second chance: the dial empties while the offer runs.
    GameObject& offer = panel(s, root, "SaveLifePanel", kDim);
    flow.SaveLifePanel = &offer;
    label(s, offer, "Title", box(centre, {0, 380}, {900, 160}), "SAVE ME?", 110);
    GameObject& dial = node(s, offer, "SaveLifeButton", box(centre, {0, 0}, {420, 420}));
    Image& dialImage = image(dial, {0.3f, 0.8f, 0.35f, 1}, 210);
    dialImage.fillMethod = FillMethod::Radial360;
    dial.add<Button>([gc] {
        if (gc) gc->SaveLife();
    });
    label(s, dial, "Label", kFull, "1 POTATO", 56);
    flow.saveButton = &dial;

    // Game over.
    GameObject& over = panel(s, root, "GameOverPanel", kPanel);
    flow.GameOverPanel = &over;
    label(s, over, "Title", box(centre, {0, 650}, {900, 160}), "GAME OVER", 110);
    const char* starNames[3] = {"Star1", "Star2", "Star3"};
    for (int i = 0; i < 3; ++i) {
        GameObject& star = node(s, over, starNames[i], box(centre, {float(i - 1) * 220, 430}, {180, 180}));
        image(star, kGold, 40);
        flow.starsRate[size_t(i)] = &star;
    }
    label(s, over, "CoinsLabel", box(centre, {-200, 230}, {400, 100}), "COINS", 56, TextAnchor::MiddleLeft);
    flow.goCoin = &label(s, over, "CoinsValue", box(centre, {200, 230}, {400, 100}), "0", 64, TextAnchor::MiddleRight);
    label(s, over, "ScoreLabel", box(centre, {-200, 110}, {400, 100}), "SCORE", 56, TextAnchor::MiddleLeft);
    flow.goScore = &label(s, over, "ScoreValue", box(centre, {200, 110}, {400, 100}), "0", 64, TextAnchor::MiddleRight);
    label(s, over, "BestLabel", box(centre, {-200, -10}, {400, 100}), "BEST", 56, TextAnchor::MiddleLeft);
    flow.goBScore = &label(s, over, "BestValue", box(centre, {200, -10}, {400, 100}), "0", 64, TextAnchor::MiddleRight);
    button(s, over, "RestartButton", box(centre, {0, -200}, {560, 150}), "RESTART", [gc] {
        if (gc) gc->isRestart();
    });
    button(s, over, "MainMenuButton", box(centre, {0, -380}, {560, 150}), "MAIN MENU", [gc] {
        if (gc) gc->isMainMenu();
    });
    button(s, over, "VideoAdButton", box(centre, {-230, -560}, {420, 130}), "VIDEO AD", [gc] {
        if (gc) gc->ShowINTERTITIALVIDEO();
    });
    button(s, over, "RewardedAdButton", box(centre, {230, -560}, {420, 130}), "REWARDED AD", [gc] {
        if (gc) gc->ShowREWARDED();
    });

    return {root, flow, power};
}
