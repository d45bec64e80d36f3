// The run's HUD: counters in the top corners of the screen, the pause button, and three panels over
// a dim layer (pause, second chance, game over) in the middle of it.
#include "content/RunHud.h"

#include "content/GameServicePanels.h"
#include "content/LivesLeft.h"
#include "content/PickupPictures.h"
#include "content/UiArt.h"
#include "content/UiBehaviours.h"
#include "content/UiKit.h"
#include "flow/GameControll.h"

using ui::Place;
namespace palette = ui::palette;

namespace {

// A counter pill hanging from the top left or right corner: an icon at its left end and a number.
Text& counter(Scene& s, GameObject& parent, const char* name, Vector2 corner, float dx, float dy, float width,
              const std::shared_ptr<Texture>& icon, TextAnchor align) {
    GameObject& pill = ui::panel(s, parent, name, Place::from(corner, dx, dy, width, 96), palette::hudPill, 48);
    ui::picture(s, pill, "Icon", Place::from(ui::kLeft, 46, 0, 104, 104), icon);
    return ui::raisedLabel(s, pill, "Value", "0", {{0, 0}, {1, 1}, {100, 0}, {-22, 0}}, 58, palette::text, align);
}

// A row of the game-over window: an icon, a caption and a value.
Text& resultRow(Scene& s, GameObject& win, const char* name, const char* caption, float dy,
                const std::shared_ptr<Texture>& icon, Color valueColor) {
    GameObject& row = ui::card(s, win, std::string(name) + "Row", Place::from(ui::kTop, 0, dy, 740, 112), 30);
    ui::picture(s, row, "Icon", Place::from(ui::kLeft, 64, 0, 84, 84), icon);
    ui::raisedLabel(s, row, "Caption", caption, {{0, 0}, {0.55f, 1}, {124, 0}, {0, 0}}, 48, palette::dim,
                    TextAnchor::MiddleLeft);
    return ui::raisedLabel(s, row, "Value", "0", {{0.4f, 0}, {1, 1}, {0, 0}, {-36, 0}}, 60, valueColor,
                           TextAnchor::MiddleRight);
}

}  // namespace

void prepareRunHudPictures() {
    for (const char* name :
         {"coin", "distance", "play", "restart", "home", "pause", "starEmpty", "starFull", "heart", "video"})
        uiart::icon(name);
    uiart::glow();
    uiart::rays();
}

RunHud addRunHud(Scene& s) {
    GameObject& root = ui::canvas(s, "HUD", 10);
    GameControll& flow = root.add<GameControll>();
    const Ref<GameControll> gc = &flow;
    const auto coinIcon = uiart::icon("coin");

    // Counters, always on screen: coins and potatoes down the left, the distance at the top right.
    flow.coine = &counter(s, root, "CoinCounter", ui::kTopLeft, 200, -86, 340, coinIcon, TextAnchor::MiddleLeft);
    flow.potatoCount = &counter(s, root, "PotatoCounter", ui::kTopLeft, 160, -196, 260, pickupPicture("Potato"),
                                TextAnchor::MiddleLeft);
    flow.distance = &counter(s, root, "DistanceText", ui::kTopRight, -430, -86, 480, uiart::icon("distance"),
                             TextAnchor::MiddleRight);

    // Power-up timers down the left side, under the counters.
    GameObject& power = ui::node(s, root, "PowerPanel", {{0, 1}, {0, 1}, {30, -1060}, {190, -270}});
    flow.powerPanel = &power;

    // The in-run buttons, hidden while the runner is dead.
    GameObject& inRun = ui::node(s, root, "MainMenuPanel", Place::fill());
    flow.MainMenuPanel = &inRun;

    // Pause.
    GameObject& paused = ui::shade(s, root, "PausePanel");
    const Ref<GameObject> pausedRef = &paused;
    GameObject& pauseWin = ui::window(s, paused, "PauseWindow", Place::at(0.5f, 0.52f, 780, 720), "PAUSED");
    ui::button(
        s, pauseWin, "ContinueButton", "CONTINUE", Place::from(ui::kTop, 0, -220, 600, 160), palette::green,
        [gc, pausedRef] {
            if (gc) gc->isContinue();
            if (pausedRef) pausedRef->setActive(false);
        },
        60, uiart::icon("play"));
    ui::button(
        s, pauseWin, "RestartButton", "RESTART", Place::from(ui::kTop, 0, -410, 600, 150), palette::orange,
        [gc] {
            if (gc) gc->isRestart();
        },
        54, uiart::icon("restart"));
    ui::button(
        s, pauseWin, "MainMenuButton", "MAIN MENU", Place::from(ui::kTop, 0, -590, 600, 150), palette::blue,
        [gc] {
            if (gc) gc->isMainMenu();
        },
        54, uiart::icon("home"));
    ui::iconButton(s, inRun, "PauseButton", uiart::icon("pause"), Place::from(ui::kTopRight, -100, -92, 128, 128),
                   palette::blue, [gc, pausedRef] {
                       if (gc) gc->isPause();
                       if (pausedRef) pausedRef->setActive(true);
                   });

    // Second chance: a dial round the button empties while the offer runs.
    GameObject& offer = ui::shade(s, root, "SaveLifePanel");
    flow.SaveLifePanel = &offer;
    GameObject& offerBox = ui::node(s, offer, "Offer", Place::at(0.5f, 0.52f, 900, 1000));
    ui::picture(s, offerBox, "Glow", Place::at(0.5f, 0.42f, 900, 900), uiart::glow(), {1.0f, 0.85f, 0.3f, 0.45f});
    ui::raisedLabel(s, offerBox, "Title", "SAVE ME?", Place::from(ui::kTop, 0, -60, 900, 150), 112, palette::accent);
    ui::panel(s, offerBox, "DialTrack", Place::at(0.5f, 0.42f, 500, 500), palette::ink, 250);
    ui::panel(s, offerBox, "DialGroove", Place::at(0.5f, 0.42f, 476, 476), {0.10f, 0.14f, 0.34f, 1}, 238);
    GameObject& saveObj = ui::node(s, offerBox, "SaveLifeButton", Place::at(0.5f, 0.42f, 476, 476));
    Image& dial = saveObj.add<Image>();
    dial.sprite = uiart::gradient({1.0f, 0.92f, 0.40f, 1}, {1.0f, 0.55f, 0.08f, 1});
    dial.fillMethod = FillMethod::Radial360;
    dial.cornerRadius = 238;
    Button& save = saveObj.add<Button>([gc] {
        if (gc) gc->SaveLife();
    });
    saveObj.add<ui::PressDip>().depth = 8;
    Image& face = ui::gradientImage(s, saveObj, "Face", Place::inset(40), ui::tone(palette::green, 0.35f), palette::green,
                                    200);
    ui::image(s, face.gameObject(), "Gloss", Place::from(ui::kTop, 0, -88, 270, 130), {1, 1, 1, 0.18f}).cornerRadius = 65;
    ui::picture(s, face.gameObject(), "Potato", Place::at(0.5f, 0.6f, 170, 170), pickupPicture("Potato"));
    ui::raisedLabel(s, face.gameObject(), "Caption", "Use 1 extra life", Place::at(0.5f, 0.3f, 392, 80), 40);
    // How many extra lives the player has, under the dial.
    offer.add<LivesLeft>().text = &ui::raisedLabel(s, offerBox, "Hint", "", Place::from(ui::kBottom, 0, 70, 900, 90), 50,
                                                   palette::text);
    flow.saveButton = &save.gameObject();

    // Game over.
    GameObject& over = ui::shade(s, root, "GameOverPanel");
    flow.GameOverPanel = &over;
    GameObject& win = ui::window(s, over, "GameOverWindow", Place::at(0.5f, 0.5f, 900, 1300), "GAME OVER");
    ui::picture(s, win, "Rays", Place::from(ui::kTop, 0, -250, 760, 420), uiart::rays(), {1, 0.95f, 0.6f, 0.5f});
    struct StarSlot {
        const char* name;
        float dx, dy, size;
    };
    const StarSlot slots[3] = {{"Star1", -210, -270, 170}, {"Star2", 0, -225, 210}, {"Star3", 210, -270, 170}};
    for (int i = 0; i < 3; ++i) {
        const StarSlot& st = slots[i];
        ui::picture(s, win, std::string(st.name) + "Slot", Place::from(ui::kTop, st.dx, st.dy, st.size, st.size),
                    uiart::icon("starEmpty"));
        Image& star = ui::picture(s, win, st.name, Place::from(ui::kTop, st.dx, st.dy, st.size, st.size),
                                  uiart::icon("starFull"));
        star.gameObject().setActive(false);
        flow.starsRate[size_t(i)] = &star.gameObject();
    }
    flow.goCoin = &resultRow(s, win, "Coins", "COINS", -440, coinIcon, palette::accent);
    flow.goScore = &resultRow(s, win, "Score", "SCORE", -566, uiart::icon("distance"), palette::text);
    flow.goBScore = &resultRow(s, win, "Best", "BEST", -692, uiart::icon("starFull"), palette::text);
    ui::button(
        s, win, "RestartButton", "RESTART", Place::from(ui::kTop, 0, -862, 620, 150), palette::green,
        [gc] {
            if (gc) gc->isRestart();
        },
        58, uiart::icon("restart"));
    ui::button(
        s, win, "MainMenuButton", "MAIN MENU", Place::from(ui::kTop, 0, -1030, 620, 140), palette::blue,
        [gc] {
            if (gc) gc->isMainMenu();
        },
        52, uiart::icon("home"));
    // The two advert buttons pay nothing: they say so, and each shows only while its advert can
    // play (the adverts are capped), the other closing up to the middle.
    Button& videoAd = ui::button(
        s, win, "VideoAdButton", "SUPPORT US", Place::from(ui::kTop, -210, -1184, 410, 110), palette::purple,
        [gc] {
            if (gc) gc->ShowINTERTITIALVIDEO();
        },
        38, uiart::icon("heart"));
    Button& rewardedAd = ui::button(
        s, win, "RewardedAdButton", "WATCH VIDEO", Place::from(ui::kTop, 210, -1184, 410, 110), palette::purple,
        [gc] {
            if (gc) gc->ShowREWARDED();
        },
        38, uiart::icon("video"));
    auto& videoReady = win.add<ui::ShowWhenAdReady>();
    videoReady.target = videoAd.gameObject();
    videoReady.kind = AdKind::Video;
    auto& rewardedReady = win.add<ui::ShowWhenAdReady>();
    rewardedReady.target = rewardedAd.gameObject();
    rewardedReady.kind = AdKind::RewardedVideo;
    auto& adRow = win.add<ui::CentredRow>();
    adRow.members = {videoAd.gameObject(), rewardedAd.gameObject()};
    adRow.spacing = 10;

    // The run's score and unlocks go to the game service.
    root.add<gameservice::RunReport>().flow = gc;

    return {root, flow, power};
}
