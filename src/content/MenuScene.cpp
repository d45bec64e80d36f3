// The main menu: play, sound switch, the upgrade store, the character shop with its turning preview,
// the achievements panel, the daily gift, the quit prompt, the reward window and the loading screen.
//
// The runner stands on its stand in a sunny street; the menu's layout is one 1080 x 1920 frame in
// the middle of the screen, above the advert banner's strip, with the windows over a dim layer.
#include "content/MenuScene.h"

#include "content/Characters.h"
#include "content/GameServicePanels.h"
#include "content/MenuCoins.h"
#include "content/MenuStage.h"
#include "content/MissionsPanel.h"
#include "content/Panels.h"
#include "content/PickupPictures.h"
#include "content/RunSounds.h"
#include "content/RunnerClips.h"
#include "content/Sky.h"
#include "content/Sounds.h"
#include "content/UiArt.h"
#include "content/UiBehaviours.h"
#include "content/UiKit.h"
#include "flow/AudiosManager.h"
#include "meta/CharRotate.h"
#include "meta/DailyGift.h"
#include "meta/Menu.h"
#include "meta/ServerClient.h"
#include "meta/ShopMenu.h"
#include "meta/ShopRewardAd.h"
#include "pickups/GPSManager.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Render.h"
#include "platform/store/Settings.h"
#include "run/AnimationManager.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

using ui::Place;
namespace palette = ui::palette;

namespace {

std::string setting(const char* name) {
    return Settings::current && Settings::current->has(name) ? Settings::current->text(name) : std::string();
}

bool flagSetting(const char* name) {
    return Settings::current && Settings::current->has(name) && Settings::current->flag(name);
}

// The game's name as a logo: big gold letters on a glow, raised over a dark copy; centred `dy` below
// the top upright, and at `wide` from the `wideAnchor` point on its side.
void logo(Scene& s, GameObject& parent, float dy, float size, Vector2 wideAnchor, Vector2 wide) {
    auto at = [&](float w, float h) {
        return Place::from(ui::kTop, 0, dy, w, h).wide(Place::from(wideAnchor, wide.x, wide.y, w, h));
    };
    ui::picture(s, parent, "LogoGlow", at(size * 7, size * 3.2f), uiart::glow(), {1, 1, 0.85f, 0.55f});
    ui::raisedLabel(s, parent, "Title", "LANERUN", at(size * 7, size * 1.5f), int(size), palette::accent);
}

// An upgrade at its top level: its buy button turns orange and drops the coin, as nothing is for
// sale any more.
class FullMark : public Behaviour {
public:
    void bind(Button& buy) {
        price = ui::buttonText(buy);
        GameObject& face = ui::buttonFace(buy);
        coin = face.child("Icon");
        this->face = face.get<Image>();
        lip = buy.gameObject().child("Lip")->get<Image>();
        caption = face.child("Caption")->get<UIRect>();
        forSale = {this->face->sprite, lip->color, caption->offsetMin.x};
        full = {uiart::gradient(ui::tone(palette::orange, 0.32f), palette::orange), ui::tone(palette::orange, -0.42f), 12};
    }

protected:
    void LateUpdate() override {
        if (!price || !face || !lip || !caption) return;
        const bool top = price->text == Menu::levelPrice(5);
        const Look& look = top ? full : forSale;
        face->sprite = look.face;
        lip->color = look.lip;
        caption->offsetMin.x = look.textLeft;
        if (coin) coin->setActive(!top);
    }

private:
    struct Look {
        std::shared_ptr<Sprite> face;
        Color lip;
        float textLeft;
    };
    Ref<Text> price;
    Ref<GameObject> coin;
    Ref<Image> face, lip;
    Ref<UIRect> caption;
    Look forSale, full;
};

// Names the runner on show in the shop and where it stands among them.
class RunnerCard : public Behaviour {
public:
    Ref<ShopMenu> shop;
    Ref<Text> name, place;

protected:
    void LateUpdate() override {
        const auto& looks = characters::characterLooks();
        if (!shop || looks.empty()) return;
        const std::int32_t k = std::clamp<std::int32_t>(shop->numb, 0, std::int32_t(looks.size()) - 1);
        if (name) name->text = looks[size_t(k)].name;
        if (place) place->text = std::to_string(k + 1) + " / " + std::to_string(looks.size());
    }
};

// The shop's arrows, each hidden at its end of the runners.
class ShopArrows : public Behaviour {
public:
    Ref<ShopMenu> shop;
    Ref<GameObject> prev, next;

protected:
    void LateUpdate() override {
        if (!shop) return;
        const std::int32_t last = std::int32_t(shop->skins.size()) - 1;
        const std::int32_t k = std::clamp<std::int32_t>(shop->numb, 0, std::max(last, 0));
        if (prev && prev->activeSelf() != (k > 0)) prev->setActive(k > 0);
        if (next && next->activeSelf() != (k < last)) next->setActive(k < last);
    }
};

// The gift's notice for a player who is quick: a gift paid at this start is always seen. The notice
// stands above every window of the menu, and one who starts a run before it came up gets it on the
// loading screen at once.
class GiftNoticeGuard : public Behaviour {
public:
    Ref<DailyGift> gift;
    Ref<GameObject> panel, loading;

protected:
    void LateUpdate() override {
        if (seen_ || !gift || !panel || !gift->giftPaid()) return;
        if (panel->activeSelf()) seen_ = true;
        else if (loading && loading->activeSelf()) {
            panel->setActive(true);
            seen_ = true;
        }
    }

private:
    bool seen_ = false;
};

// The loading screen's sky covers the whole screen: while it is up, the stage's camera is off, so the
// stage is not drawn under it (a frame that shows the same picture at a fraction of the cost).
class StageUnderCover : public Behaviour {
public:
    Ref<GameObject> cover;
    Ref<Camera> stage;

protected:
    void LateUpdate() override {
        if (cover && stage) stage->setEnabled(!cover->activeInHierarchy());
    }
};

}  // namespace

void buildMenuScene(Scene& s) {
    // The 3D stage: a street with the runner on its stand, and the camera looking at it.
    buildStage(s);
    GameObject& cam = s.create("Main Camera");
    cam.setPosition({0, 1.85f, -5.6f});
    cam.setEulerAngles({8, 0, 0});
    Camera& stageCamera = cam.add<Camera>();
    stageCamera.background = stageSky();
    buildSky(s, cam, 8, stageSky());

    // The shop's preview: the runner with its clips on its stand, idling, turned to face the camera;
    // a tap on it plays the select clip.
    GameObject& preview = s.create("PlayerMeshMenu");
    preview.setPosition({0, 0, 0});
    preview.setEulerAngles({0, 180, 0});
    Animation& previewClips = preview.add<Animation>();
    AnimationManager& previewAnim = preview.add<AnimationManager>();
    previewAnim.isMenu = true;
    GameObject& model = characters::buildRunnerModel(s, preview);
    model.setLocalPosition({0, 0.35f, 0});  // the stand's top
    characters::useRunnerClips(previewClips, previewAnim);
    const characters::MenuExtras extras = characters::buildMenuExtras(s, model);
    GameObject& spectacles = characters::buildSpectacles(s, model);
    GameObject& hair = characters::buildHair(s, model);
    GameObject& sword = characters::buildSword(s, model);

    // Sound: the menu's own manager; its music source is also the menu's sound switch target.
    GameObject& sound = s.create("AudiosManager");
    AudioSource& music = sound.add<AudioSource>();
    const sounds::Loop menuMusic = sounds::menuMusic();
    music.clip = menuMusic.clip;
    music.volume = menuMusic.volume;
    music.loop = true;
    music.playOnAwake = true;
    music.ducked = true;
    music.fade = 0.6f;
    sounds::installButtonClicks();
    AudiosManager& audio = sound.add<AudiosManager>();
    audio.isMainMenu = true;
    audio.sourcebg = music;
    audio.musicClips = sounds::table();

    GameObject& root = ui::canvas(s, "MenuCanvas");
    GameObject& menuObj = s.create("Menu");
    Menu& menu = menuObj.add<Menu>();
    menu.storeUrl = setting("menu.store_url");
    menu.privacyUrl = setting("menu.privacy_url");
    menu.bAudio = music;
    ShopMenu& shop = menuObj.add<ShopMenu>();
    shop.skins = characters::characterSkins();
    shop.characters = characters::characterOffers();
    shop.PlayerMesh = model;
    shop.PlayerMeshMenu = model;
    shop.krukMenu = extras.krukMenu;
    shop.capMenu = extras.capMenu;
    shop.spectMenu = extras.spectMenu;
    shop.spectate = spectacles;
    shop.hair = hair;
    shop.sword = sword;
    CharRotate& rotate = menuObj.add<CharRotate>();
    rotate.Player = preview;
    // Short notices ("Not enough coins", ...): the pill is made last, over everything.
    ui::Notice& notice = menuObj.add<ui::Notice>();

    // ---- main panel ----
    // The main panel spans the UI area, its small buttons in its top corners; the rest sits in the
    // frame: upright, the logo over the runner and the buttons under it; on its side, the logo and
    // the gift on the left of the runner and the buttons on its right. The shop, the gift's notice
    // and the reward window share a frame over it.
    GameObject& mainPanel = ui::area(s, root, "MainPanel");
    GameObject& main = ui::frame(s, mainPanel, "Centre");
    GameObject& frame = ui::frame(s, root);
    menu.mainPanel = mainPanel;
    logo(s, main, -300, 176, ui::kTopLeft, {560, -250});
    ui::raisedLabel(s, main, "Tagline", "RUN  \xC2\xB7  DODGE  \xC2\xB7  COLLECT",
                    Place::from(ui::kTop, 0, -425, 900, 70).wide(Place::from(ui::kTopLeft, 560, -370, 860, 70)), 42,
                    palette::text);

    // A tap on the runner plays its select clip.
    ui::node(s, main, "RunnerTap",
             Place::from(ui::kBottom, 0, 970, 500, 720).wide(Place::from(ui::kCentre, 0, -40, 460, 720)))
        .add<Button>([&previewAnim] { previewAnim.animationState = &AnimationManager::Select; });

    Button& play = ui::button(
        s, main, "PlayButton", "PLAY",
        Place::from(ui::kBottom, 0, 490, 660, 210).wide(Place::from(ui::kBottomRight, -400, 560, 700, 200)), palette::green,
        [&menu] { menu.Play(); }, 100, uiart::icon("play"));
    menu.playButton = play.gameObject();

    // The four buttons under PLAY, two by two.
    auto pair = [](float side, float row) {
        const float y = row == 0 ? 280 : 118;
        const float wy = row == 0 ? 370 : 200;
        return Place::from(ui::kBottom, side * 245, y, 470, ui::kTouch)
            .wide(Place::from(ui::kBottomRight, side < 0 ? -580 : -220, wy, 340, ui::kTouch));
    };

    // Windows over the menu, each closed until its button opens it.
    const ui::PanelParts storeParts =
        ui::addPanel(s, root,
                     {.name = "StoreWindow",
                      .title = "UPGRADES",
                      .place = Place::at(0.5f, 0.49f, 980, 1580).wide(Place::at(0.5f, 0.48f, 1700, 960)),
                      .covers = &mainPanel});
    GameObject& store = storeParts.window;
    GameObject& shopWin = ui::node(s, frame, "CharacterStore", Place::fill());
    const ui::PanelParts missionsParts = ui::addPanel(
        s, root,
        {.name = "AchievementsPanel",
         .title = "MISSIONS",
         .place = Place::at(0.5f, 0.49f, 1040, 1620).wide(Place::at(0.5f, 0.48f, 1700, 960)),
         .covers = &mainPanel,
         .backPlace =
             Place::from(ui::kBottom, 0, 104, 380, ui::kTouch).wide(Place::from(ui::kBottom, 580, 104, 380, ui::kTouch)),
         .open = true});  // the missions list sets up a first start's keys as the menu starts
    GameObject& achievements = missionsParts.window;
    menu.storeWindow = storeParts.layer;
    menu.characterStore = shopWin;
    menu.achivementPanel = missionsParts.layer;
    ui::button(
        s, main, "StoreButton", "UPGRADES", pair(-1, 0), palette::blue, [p = &storeParts.panel] { p->open(); }, 50);
    GameObject* mainPtr = &mainPanel;
    ui::button(
        s, main, "ShopButton", "RUNNERS", pair(1, 0), palette::orange,
        [&shopWin, &shop, mainPtr] {
            shopWin.setActive(true);
            mainPtr->setActive(false);
            shop.isMenuOn();
        },
        50);
    ui::button(
        s, main, "AchievementsButton", "MISSIONS", pair(-1, 1), palette::teal, [p = &missionsParts.panel] { p->open(); },
        48);

    // The small round buttons along the top: the sound switch (two buttons in one place, each
    // swapping for the other when pressed), rating and the privacy policy.
    const Place topLeft = Place::from(ui::kTopLeft, 96, -96, ui::kTouch, ui::kTouch);
    Button& soundOn = ui::iconButton(s, mainPanel, "SoundOnButton", uiart::icon("soundOn"), topLeft, palette::blue, nullptr);
    Button& soundOff = ui::iconButton(s, mainPanel, "SoundOffButton", uiart::icon("soundOff"), topLeft, palette::red,
                                      nullptr);
    soundOff.gameObject().setActive(false);
    soundOn.onClick = [&menu, &soundOn, &soundOff] {
        menu.Mute();
        soundOn.gameObject().setActive(false);
        soundOff.gameObject().setActive(true);
    };
    soundOff.onClick = [&menu, &soundOn, &soundOff] {
        menu.uMute();
        soundOff.gameObject().setActive(false);
        soundOn.gameObject().setActive(true);
    };
    menu.uMuteBtn = soundOn.gameObject();
    menu.muteBtn = soundOff.gameObject();
    menucoins::balancePill(s, mainPanel, "Balance", Place::from(ui::kTop, -40, -96, 380, 104), 54);
    ui::iconButton(s, mainPanel, "RateButton", uiart::icon("starFull"),
                   Place::from(ui::kTopRight, -96, -96, ui::kTouch, ui::kTouch), palette::purple, [&menu] { menu.rate(); });
    ui::iconButton(s, mainPanel, "PrivacyButton", uiart::icon("lock"),
                   Place::from(ui::kTopRight, -260, -96, ui::kTouch, ui::kTouch), palette::teal,
                   [&menu] { menu.privacypolicy(); });

    // Daily gift: its message in a pill under the title, and a panel that shows for a few seconds
    // repeating it.
    DailyGift& gift = menuObj.add<DailyGift>();
    gift.UseOnlineTime = flagSetting("gift.use_online_time");
    gift.timeServiceUrl = setting("gift.time_service_url");
    gift.timeServiceUser = setting("gift.time_service_user");
    // With the game's own server, the gift asks it for the date and goes by that, not the device's.
    if (const ServerClient* server = ServerClient::current()) {
        gift.UseOnlineTime = true;
        gift.TrustedTime = true;
        gift.timeServiceUrl = server->timeCheckBase();
    }
    GameObject& giftPill = ui::panel(
        s, main, "GiftPill", Place::from(ui::kTop, 0, -530, 940, 104).wide(Place::from(ui::kTopLeft, 490, -490, 900, 104)),
        palette::hudPill, 52);
    ui::picture(s, giftPill, "Icon", Place::from(ui::kLeft, 58, 4, 96, 96), uiart::icon("gift"));
    Text& giftText = ui::raisedLabel(s, giftPill, "GiftText", "Come back tomorrow for a gift!",
                                     {{0, 0}, {1, 1}, {112, 4}, {-30, -4}}, ui::kSmallText, palette::text);
    gift.giftText = giftText;
    GameObject& giftPanel =
        ui::window(s, frame, "GiftPanel",
                   Place::from(ui::kTop, 0, -870, 900, 400).wide(Place::from(ui::kTop, 0, -560, 900, 400)), "DAILY GIFT!");
    giftPanel.get<Image>()->raycastTarget = false;  // a notice: the menu under it stays live
    ui::picture(s, giftPanel, "Glow", Place::from(ui::kLeft, 140, 0, 300, 300), uiart::glow(), {1, 0.9f, 0.4f, 0.7f});
    ui::picture(s, giftPanel, "Icon", Place::from(ui::kLeft, 140, 0, 180, 180), uiart::icon("gift"));
    Text& giftEcho = ui::raisedLabel(s, giftPanel, "Message", "", {{0, 0.38f}, {1, 1}, {250, 0}, {-36, -70}}, 48,
                                     palette::accent);
    giftEcho.gameObject().add<ui::TextEcho>().source = &giftText;
    gift.giftHint = ui::raisedLabel(s, giftPanel, "Coins", "Come back tomorrow\nfor more!",
                                    {{0, 0}, {1, 0.38f}, {250, 30}, {-30, 10}}, ui::kSmallText, palette::dim);
    gift.giftProgress = giftPanel;

    // ---- upgrade store: four rows, in a column upright and two by two on its side ----
    {
        GameObject& balance = ui::panel(s, store, "Balance", Place::from(ui::kTop, 0, -150, 460, 100), palette::card, 50);
        ui::picture(s, balance, "Icon", Place::from(ui::kLeft, 52, 0, 96, 96), uiart::icon("coin"));
        Text& storeCoins = ui::raisedLabel(s, balance, "Coins", "0", {{0, 0}, {1, 1}, {110, 0}, {-30, 0}}, 56,
                                           palette::accent);
        menu.coins = storeCoins;
        menucoins::countOn(storeCoins);
        struct Row {
            const char* name;
            const char* caption;
            const char* picture;
            Ref<Image>* bar;
            Ref<Text>* price;
            void (Menu::*buy)();
        };
        const Row rows[] = {
            {"Magnet", "COIN MAGNET", "magnet", &menu.magnetP, &menu.tMagnit, &Menu::MagnetUp},
            {"Boots", "JUMP BOOTS", "boots", &menu.ShouseP, &menu.tShouses, &Menu::ShousUp},
            {"Fly", "JET PACK", "fly", &menu.KoverP, &menu.tKover, &Menu::KoverUp},
            {"Double", "DOUBLE COINS", "star", &menu.dcP, &menu.tdoublecoin, &Menu::DoubleUp},
        };
        for (int i = 0; i < 4; ++i) {
            const Row& r = rows[i];
            const Place upright = Place::from(ui::kTop, 0, -360 - 278 * float(i), 880, 244);
            const Place onItsSide = Place::from(ui::kTop, i % 2 == 0 ? -418 : 418, i < 2 ? -330 : -610, 820, 250);
            GameObject& line = ui::card(s, store, std::string(r.name) + "Row", upright.wide(onItsSide), 34);
            ui::panel(s, line, "Badge", Place::from(ui::kLeft, 96, 0, 150, 150), {0.98f, 0.96f, 0.86f, 1}, 75);
            ui::picture(s, line, "Picture", Place::from(ui::kLeft, 96, 0, 124, 124), pickupPicture(r.picture));
            ui::raisedLabel(s, line, "Caption", r.caption, {{0, 0.5f}, {1, 1}, {186, -10}, {-276, -16}}, ui::kSmallText,
                            palette::text, TextAnchor::MiddleLeft);
            *r.bar = ui::bar(s, line, "Level", {{0, 0.5f}, {1, 0.5f}, {186, -66}, {-296, -14}}, palette::accent, 5);
            Button& buy = ui::button(
                s, line, std::string(r.name) + "Buy", "1000", Place::from(ui::kRight, -142, 0, 256, 150), palette::green,
                [&menu, f = r.buy] { (menu.*f)(); }, 46, uiart::icon("coin"));
            Text& priceLabel = ui::buttonText(buy);
            *r.price = priceLabel;
            buy.gameObject().add<FullMark>().bind(buy);
            menucoins::makeBuyButton(
                buy,
                [label = Ref<Text>(&priceLabel)]() -> std::optional<std::int32_t> {
                    return label ? menucoins::labelPrice(label->text) : std::nullopt;
                },
                notice);
        }
    }

    // ---- character shop: the runner turns above a sheet of buttons (beside it, on its side) ----
    {
        const auto left = [](float dy, float w, float h) {
            return Place::from(ui::kTop, 0, dy, w, h).wide(Place::from(ui::kTopLeft, 470, dy + 20, w, h));
        };
        ui::raisedLabel(s, shopWin, "Caption", "RUNNERS", left(-150, 900, 150), 110, palette::accent);
        RunnerCard& card = shopWin.add<RunnerCard>();
        card.shop = shop;
        GameObject& plate = ui::panel(s, shopWin, "NamePlate", left(-270, 620, 96), palette::hudPill, 48);
        card.name = ui::raisedLabel(s, plate, "Name", "", {{0, 0}, {1, 1}, {40, 0}, {-220, 0}}, 52, palette::text,
                                    TextAnchor::MiddleLeft);
        card.place = ui::raisedLabel(s, plate, "Place", "", {{1, 0}, {1, 1}, {-220, 0}, {-36, 0}}, 40, palette::dim,
                                     TextAnchor::MiddleRight);
        menucoins::balancePill(s, shopWin, "Balance", left(-372, 400, 92), 50);
        ui::raisedLabel(s, shopWin, "Hint", "Drag the runner to turn it", left(-462, 900, 64), ui::kSmallText,
                        palette::text);
        Button& prev =
            ui::iconButton(s, shopWin, "PrevRunner", uiart::icon("arrowLeft"),
                           Place::from(ui::kLeft, 120, 10, 150, 150).wide(Place::from(ui::kCentre, -330, -60, 150, 150)),
                           palette::blue, [&shop] { shop.lRow(); });
        Button& next =
            ui::iconButton(s, shopWin, "NextRunner", uiart::icon("arrowRight"),
                           Place::from(ui::kRight, -120, 10, 150, 150).wide(Place::from(ui::kCentre, 330, -60, 150, 150)),
                           palette::blue, [&shop] { shop.rRow(); });
        ShopArrows& arrows = shopWin.add<ShopArrows>();
        arrows.shop = shop;
        arrows.prev = prev.gameObject();
        arrows.next = next.gameObject();
        shop.SkinName =
            ui::raisedLabel(s, shopWin, "SkinName", "",
                            Place::from(ui::kBottom, 0, 510, 800, 80).wide(Place::from(ui::kBottom, 0, 70, 700, 80)), 50);

        GameObject& sheet =
            ui::window(s, shopWin, "Sheet",
                       Place::from(ui::kBottom, 0, 20 + 215, 1000, 430).wide(Place::from(ui::kRight, -450, -60, 840, 500)));
        Button& buyBtn = ui::button(
            s, sheet, "BuyButton", "10 000", Place::from(ui::kTop, 0, -110, 600, 150), palette::green,
            [&shop] { shop.BuyButton(); }, 60, uiart::icon("coin"));
        shop.price = ui::buttonText(buyBtn);
        shop.buyBtn = buyBtn.gameObject();
        // A runner over 10 000 coins is bought only after a yes on the prompt.
        const ui::PanelParts confirmParts = ui::addPanel(
            s, root,
            {.name = "RunnerConfirm", .title = "BUY RUNNER?", .place = Place::at(0.5f, 0.5f, 900, 560), .withBack = false});
        GameObject* confirmLayer = &confirmParts.layer;
        Text& question = ui::raisedLabel(s, confirmParts.window, "Question", "", Place::from(ui::kTop, 0, -210, 820, 180),
                                         54);
        auto pending = std::make_shared<std::function<void()>>();
        ui::button(
            s, confirmParts.window, "ConfirmYes", "YES", Place::from(ui::kBottom, -190, 130, 320, ui::kTouch),
            palette::green,
            [confirmLayer, pending] {
                confirmLayer->setActive(false);
                if (auto buy = std::exchange(*pending, nullptr)) buy();
            },
            56);
        // The prompt stands over the shop: the back key says no before it leaves the shop.
        ui::button(
            s, confirmParts.window, "ConfirmNo", "NO", Place::from(ui::kBottom, 190, 130, 320, ui::kTouch), palette::red,
            [confirmLayer, pending] {
                confirmLayer->setActive(false);
                *pending = nullptr;
            },
            56)
            .back = true;
        menucoins::makeBuyButton(
            buyBtn, [&shop]() -> std::optional<std::int32_t> { return shop.characterPrice(shop.numb + 1); }, notice,
            [&shop, confirmLayer, &question, pending](std::function<void()> buy) {
                const std::int32_t k = shop.numb + 1;
                if (shop.characterPrice(k) <= 10000) return false;
                const auto& looks = characters::characterLooks();
                const std::string name = k >= 1 && size_t(k) <= looks.size() ? looks[size_t(k - 1)].name : "this runner";
                question.text = "Buy " + name + " for\n" + ShopMenu::priceLabel(shop.characterPrice(k)) + " coins?";
                *pending = std::move(buy);
                confirmLayer->setActive(true);
                return true;
            });
        Button& selectBtn = ui::button(
            s, sheet, "SelectButton", "Select", Place::from(ui::kTop, 0, -110, 600, 150), palette::blue,
            [&shop] { shop.SelectButton(); }, 60);
        shop.selectButtonText = ui::buttonText(selectBtn);
        shop.selectBtn = selectBtn.gameObject();
        selectBtn.gameObject().setActive(false);
        ShopRewardAd& rewardAd = menuObj.add<ShopRewardAd>();
        rewardAd.shop = shop;
        const auto foot = [](float dx) {
            return Place::from(ui::kBottom, dx * 222, 112, 430, ui::kTouch)
                .wide(Place::from(ui::kBottom, dx * 204, 112, 394, ui::kTouch));
        };
        Button& reward = ui::button(
            s, sheet, "RewardButton", "FREE GOLD", foot(-1), palette::orange,
            [&rewardAd, &notice] {
                rewardAd.Request();
                if (!rewardAd.awaiting()) notice.show("No video right now: try again soon");
            },
            42, uiart::icon("video"));
        shop.rewardButton = reward.gameObject();
        GameObject* shopWinPtr = &shopWin;
        Button& shopBack = ui::backButton(
            s, sheet, "ShopClose",
            [&shop, shopWinPtr, mainPtr] {
                shopWinPtr->setActive(false);
                mainPtr->setActive(true);
                shop.isMenuOff();
            },
            foot(1));
        // BACK moves to the middle when the free-gold button is gone.
        ui::CentredRow& sheetRow = sheet.add<ui::CentredRow>();
        sheetRow.members = {reward.gameObject(), shopBack.gameObject()};
        sheetRow.spacing = 14;
        shopWin.setActive(false);

        // The bonus of a watched video, over the runner for a few seconds.
        GameObject& rewardWindow =
            ui::window(s, frame, "RewardWindow",
                       Place::from(ui::kTop, 0, -760, 860, 400).wide(Place::from(ui::kTop, 0, -540, 860, 400)));
        rewardWindow.get<Image>()->raycastTarget = false;
        ui::picture(s, rewardWindow, "Rays", Place::from(ui::kLeft, 160, 0, 420, 420), uiart::rays(),
                    {1, 0.95f, 0.6f, 0.8f});
        ui::picture(s, rewardWindow, "Coin", Place::from(ui::kLeft, 160, 0, 190, 190), uiart::icon("coin"));
        shop.rewardInfo = ui::raisedLabel(s, rewardWindow, "Info", "", {{0, 0}, {1, 1}, {300, 30}, {-40, -20}}, 60,
                                          palette::accent);
        shop.rewardWindow = rewardWindow;
    }

    // ---- achievements: the collection missions and the game-service buttons ----
    {
        GameObject& missions = ui::node(
            s, achievements, "Missions",
            Place::box({0, 0}, {1, 1}, {36, 350}, {-36, -100}).wide(Place::box({0, 0}, {1, 1}, {36, 200}, {-36, -100})));
        buildMissionsPanel(s, &missions);
        GPSManager& gps = missionsParts.layer.add<GPSManager>();
        // Its two panels stand over the missions window.
        gameservice::addGameService(s, root, achievements, gps);
    }

    // ---- quit prompt ----
    {
        const ui::PanelParts quitParts = ui::addPanel(s, root,
                                                      {.name = "QuitPanel",
                                                       .title = "QUIT",
                                                       .place = Place::at(0.5f, 0.5f, 860, 560),
                                                       .covers = &mainPanel,
                                                       .withBack = false});
        GameObject& quit = quitParts.window;
        ui::raisedLabel(s, quit, "Question", "Quit the game?", Place::from(ui::kTop, 0, -200, 760, 120), 64);
        ui::button(
            s, quit, "QuitYes", "YES", Place::from(ui::kBottom, -190, 130, 320, ui::kTouch), palette::red,
            [&menu] { menu.Quit(); }, 56);
        ui::button(
            s, quit, "QuitNo", "NO", Place::from(ui::kBottom, 190, 130, 320, ui::kTouch), palette::green,
            [p = &quitParts.panel] { p->close(); }, 56)
            .back = true;
        menu.quitPanel = quitParts.layer;
        ui::button(
            s, main, "QuitButton", "QUIT", pair(1, 1), palette::red, [p = &quitParts.panel] { p->open(); }, 48);
    }

    // ---- loading screen ----
    {
        GameObject& loading = ui::node(s, root, "LoadingScreen", Place::fill());
        ui::gradientImage(s, loading, "Sky", Place::fill(), {0.22f, 0.46f, 0.95f, 1}, {0.56f, 0.82f, 1.0f, 1})
            .raycastTarget = true;
        GameObject& inner = ui::frame(s, loading);
        logo(s, inner, -620, 190, ui::kTop, {0, -190});
        // What a run holds: coins and the four power-ups, each on a light badge.
        const char* goodies[] = {"coin", "magnet", "boots", "fly", "star"};
        for (int i = 0; i < 5; ++i) {
            const Place at = Place::from(ui::kBottom, (float(i) - 2) * 180, 910, 150, 150)
                                 .wide(Place::from(ui::kBottom, (float(i) - 2) * 180, 640, 150, 150));
            GameObject& edge = ui::panel(s, inner, "Badge", at, palette::ink, 75);
            GameObject& badge = ui::panel(s, edge, "BadgeFace", Place::inset(6), {0.98f, 0.96f, 0.86f, 1}, 69);
            ui::picture(s, badge, "Picture", Place::inset(8), i == 0 ? uiart::icon("coin") : pickupPicture(goodies[i]));
        }
        ui::raisedLabel(s, inner, "Tip", "Swipe up to jump, down to roll,\nleft and right to change lanes",
                        Place::from(ui::kBottom, 0, 670, 960, 160).wide(Place::from(ui::kBottom, 0, 440, 1200, 130)), 44,
                        palette::text);
        menu.lineBar = ui::bar(s, inner, "Bar",
                               Place::from(ui::kBottom, 0, 410, 860, 84).wide(Place::from(ui::kBottom, 0, 270, 860, 84)),
                               palette::green);
        menu.progressText =
            ui::raisedLabel(s, inner, "Progress", "Loading 0%",
                            Place::from(ui::kBottom, 0, 290, 860, 100).wide(Place::from(ui::kBottom, 0, 150, 860, 100)), 60);
        menu.backgroundBar = loading;
        StageUnderCover& cover = cam.add<StageUnderCover>();
        cover.cover = loading;
        cover.stage = &stageCamera;

        // The gift's notice and the short notices, over everything else of the menu.
        GameObject& top = ui::frame(s, root, "NoticeFrame");
        giftPanel.setParent(&top, false);
        GameObject& pill = ui::panel(
            s, top, "Notice", Place::from(ui::kBottom, 0, 610, 960, 150).wide(Place::from(ui::kBottom, 0, 300, 960, 150)),
            {0.05f, 0.07f, 0.2f, 0.86f}, 60);
        notice.pill = pill;
        notice.text = ui::raisedLabel(s, pill, "Text", "", Place::inset(10), 42, palette::text);
        pill.setActive(false);
        // An address the device cannot open (no browser, say) is shown, so the player can type it in.
        if (Engine* engine = s.engine()) {
            engine->onOpenUrlFailed = [n = Ref<ui::Notice>(&notice)](const std::string& url) {
                if (n) n->show("Could not open\n" + url, 4);
            };
        }
        GiftNoticeGuard& guard = menuObj.add<GiftNoticeGuard>();
        guard.gift = gift;
        guard.panel = giftPanel;
        guard.loading = loading;
    }
}
