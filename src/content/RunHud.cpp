// The run's HUD: counters in the top corners of the screen, the pause button, and three panels over
// a dim layer (pause, second chance, game over) in the middle of it.
#include "content/RunHud.h"

#include "content/GameServicePanels.h"
#include "content/LivesLeft.h"
#include "content/Panels.h"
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
    // The corner radius of 48 is half the height of 96, which makes the ends full half circles.
    GameObject& pill = ui::panel(s, parent, name, Place::from(corner, dx, dy, width, 96), palette::hudPill, 48);
    ui::picture(s, pill, "Icon", Place::from(ui::kLeft, 46, 0, 104, 104), icon);
    // The number fills the pill from 100 units off its left edge, clear of the icon, to 22 units
    // short of its right edge. The caller stores the returned label in GameControll.
    return ui::raisedLabel(s, pill, "Value", "0", {{0, 0}, {1, 1}, {100, 0}, {-22, 0}}, 58, palette::text, align);
}

// A row of the game-over window: an icon, a caption and a value.
Text& resultRow(Scene& s, GameObject& win, const char* name, const char* caption, int k,
                const std::shared_ptr<Texture>& icon, Color valueColor) {
    const Place at = Place::from(ui::kTop, 0, -440 - 126 * float(k), 740, 112)
                         .wide(Place::from(ui::kTopRight, -420, -190 - 126 * float(k), 700, 112));
    GameObject& row = ui::card(s, win, std::string(name) + "Row", at, 30);
    ui::picture(s, row, "Icon", Place::from(ui::kLeft, 64, 0, 84, 84), icon);
    ui::raisedLabel(s, row, "Caption", caption, {{0, 0}, {0.55f, 1}, {124, 0}, {0, 0}}, 48, palette::dim,
                    TextAnchor::MiddleLeft);
    return ui::raisedLabel(s, row, "Value", "0", {{0.4f, 0}, {1, 1}, {0, 0}, {-36, 0}}, 60, valueColor,
                           TextAnchor::MiddleRight);
}

}  // namespace

// The names must cover the icons addRunHud asks for. An icon added there and not here would first
// be asked for while the HUD is being built. The potato picture is not in the list:
// prepareRunContent makes the pickup pictures with a call of their own.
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

    // Counters, always on screen: coins and potatoes down the left, the distance at the top right,
    // in the UI area (clear of a notch).
    GameObject& hud = ui::area(s, root, "HudArea");
    flow.coine = &counter(s, hud, "CoinCounter", ui::kTopLeft, 200, -86, 340, coinIcon, TextAnchor::MiddleLeft);
    flow.potatoCount = &counter(s, hud, "PotatoCounter", ui::kTopLeft, 160, -196, 260, pickupPicture("Potato"),
                                TextAnchor::MiddleLeft);
    flow.distance = &counter(s, hud, "DistanceText", ui::kTopRight, -430, -86, 480, uiart::icon("distance"),
                             TextAnchor::MiddleRight);

    // Power-up timers down the left side, under the counters.
    GameObject& power = ui::node(s, hud, "PowerPanel", {{0, 1}, {0, 1}, {30, -1060}, {190, -270}});
    flow.powerPanel = &power;

    // The in-run buttons, hidden while the runner is dead.
    GameObject& inRun = ui::node(s, hud, "MainMenuPanel", Place::fill());
    flow.MainMenuPanel = &inRun;

    // The pause button; its panel comes after the others, over them.
    ui::iconButton(s, inRun, "PauseButton", uiart::icon("pause"),
                   Place::from(ui::kTopRight, -96, -96, ui::kTouch, ui::kTouch), palette::blue,
                   [gc] {
                       if (!gc) return;
                       gc->isPause();
                       gc->openPausePanel();
                   })
        .back = true;

    // Second chance: a dial round the button empties while the offer runs.
    GameObject& offer = ui::shade(s, root, "SaveLifePanel");
    flow.SaveLifePanel = &offer;
    GameObject& offerBox = ui::node(s, ui::frame(s, offer), "Offer", Place::at(0.5f, 0.52f, 900, 1000));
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
    // Upright the stars, the results and the buttons in a column; on its side the stars on the left,
    // the results on the right and the buttons along the foot.
    GameObject& win = ui::window(s, ui::frame(s, over), "GameOverWindow",
                                 Place::at(0.5f, 0.5f, 940, 1300).wide(Place::at(0.5f, 0.5f, 1600, 1000)), "GAME OVER");
    ui::picture(s, win, "Rays",
                Place::from(ui::kTop, 0, -250, 760, 420).wide(Place::from(ui::kTopLeft, 400, -320, 700, 420)), uiart::rays(),
                {1, 0.95f, 0.6f, 0.5f});
    struct StarSlot {
        const char* name;
        float dx, dy, size;
    };
    const StarSlot slots[3] = {{"Star1", -210, -270, 170}, {"Star2", 0, -225, 210}, {"Star3", 210, -270, 170}};
    for (int i = 0; i < 3; ++i) {
        const StarSlot& st = slots[i];
        const Place at = Place::from(ui::kTop, st.dx, st.dy, st.size, st.size)
                             .wide(Place::from(ui::kTopLeft, 400 + st.dx, st.dy - 70, st.size, st.size));
        ui::picture(s, win, std::string(st.name) + "Slot", at, uiart::icon("starEmpty"));
        Image& star = ui::picture(s, win, st.name, at, uiart::icon("starFull"));
        star.gameObject().setActive(false);
        flow.starsRate[size_t(i)] = &star.gameObject();
    }
    flow.goCoin = &resultRow(s, win, "Coins", "COINS", 0, coinIcon, palette::accent);
    flow.goScore = &resultRow(s, win, "Score", "SCORE", 1, uiart::icon("distance"), palette::text);
    flow.goBScore = &resultRow(s, win, "Best", "BEST", 2, uiart::icon("starFull"), palette::text);
    // A run past the best score says so, across the corner of the score's row.
    GameObject& best =
        ui::panel(s, win, "NewBest",
                  Place::from(ui::kTopRight, -160, -508, 300, 76).wide(Place::from(ui::kTopRight, -120, -256, 300, 76)),
                  palette::red, 38);
    ui::raisedLabel(s, best, "Text", "NEW BEST!", Place::inset(6), 44, palette::accent);
    best.setActive(false);
    flow.newBest = &best;
    // The results come first: the buttons show half a second after the panel, so a swipe that was
    // under way at the crash cannot land on RESTART before the player has seen the run's score.
    GameObject& buttons = ui::node(s, win, "Buttons", Place::fill());
    ui::RevealAfter& reveal = over.add<ui::RevealAfter>();
    reveal.target = &buttons;
    reveal.seconds = 0.5f;
    ui::button(
        s, buttons, "RestartButton", "RESTART",
        Place::from(ui::kTop, 0, -862, 620, 150).wide(Place::from(ui::kBottom, -330, 290, 600, 150)), palette::green,
        [gc] {
            if (gc) gc->isRestart();
        },
        58, uiart::icon("restart"));
    ui::button(
        s, buttons, "MainMenuButton", "MAIN MENU",
        Place::from(ui::kTop, 0, -1030, 620, ui::kTouch).wide(Place::from(ui::kBottom, 330, 290, 600, 150)), palette::blue,
        [gc] {
            if (gc) gc->isMainMenu();
        },
        52, uiart::icon("home"));
    // The two advert buttons pay nothing: they say so, and each shows only while its advert can
    // play (the adverts are capped), the other closing up to the middle.
    const auto adPlace = [](float side) {
        return Place::from(ui::kTop, side * 229, -1190, 450, ui::kTouch)
            .wide(Place::from(ui::kBottom, side * 229, 110, 450, ui::kTouch));
    };
    Button& videoAd = ui::button(
        s, buttons, "VideoAdButton", "SUPPORT US", adPlace(-1), palette::purple,
        [gc] {
            if (gc) gc->ShowINTERTITIALVIDEO();
        },
        ui::kSmallText, uiart::icon("heart"));
    Button& rewardedAd = ui::button(
        s, buttons, "RewardedAdButton", "WATCH VIDEO", adPlace(1), palette::purple,
        [gc] {
            if (gc) gc->ShowREWARDED();
        },
        ui::kSmallText, uiart::icon("video"));
    auto& videoReady = buttons.add<ui::ShowWhenAdReady>();
    videoReady.target = videoAd.gameObject();
    videoReady.kind = AdKind::Video;
    auto& rewardedReady = buttons.add<ui::ShowWhenAdReady>();
    rewardedReady.target = rewardedAd.gameObject();
    rewardedReady.kind = AdKind::RewardedVideo;
    auto& adRow = buttons.add<ui::CentredRow>();
    adRow.members = {videoAd.gameObject(), rewardedAd.gameObject()};
    adRow.spacing = 8;

    // Pause, over the other panels: the game may be held while a second chance is on offer.
    GameObject& paused = ui::shade(s, root, "PausePanel");
    flow.PausePanel = &paused;
    GameObject& pauseWin = ui::window(s, ui::frame(s, paused), "PauseWindow", Place::at(0.5f, 0.52f, 780, 720), "PAUSED");
    ui::button(
        s, pauseWin, "ContinueButton", "CONTINUE", Place::from(ui::kTop, 0, -220, 600, 160), palette::green,
        [gc] {
            if (gc) gc->continueAfterCount();
        },
        60, uiart::icon("play"))
        .back = true;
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

    // The count before a run goes on again: 3, 2, 1 in the middle of the street.
    GameObject& count = ui::node(s, ui::frame(s, root, "CountFrame"), "Countdown", Place::at(0.5f, 0.55f, 600, 400));
    ui::picture(s, count, "Glow", Place::fill(), uiart::glow(), {1, 1, 0.85f, 0.5f});
    flow.countdown = &ui::raisedLabel(s, count, "Number", "3", Place::fill(), 300, palette::accent);
    flow.countPanel = &count;
    count.setActive(false);

    // The run's score and unlocks go to the game service.
    root.add<gameservice::RunReport>().flow = gc;

    return {root, flow, power};
}
