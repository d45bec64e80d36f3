// The main menu: play, sound switch, the upgrade store, the character shop with its turning preview,
// the achievements panel, the daily gift, the quit prompt, the reward window and the loading screen.
#include "content/MenuScene.h"

#include "content/MissionsPanel.h"
#include "content/RunnerContent.h"
#include "content/Sounds.h"
#include "content/UiKit.h"
#include "flow/AudiosManager.h"
#include "meta/CharRotate.h"
#include "meta/DailyGift.h"
#include "meta/Menu.h"
#include "meta/ShopMenu.h"
#include "meta/ShopRewardAd.h"
#include "pickups/GPSManager.h"
#include "run/AnimationManager.h"
#include "platform/Render.h"
#include "platform/Settings.h"

#include <string>

using ui::palette::accent;
using ui::Place;

namespace {

std::string setting(const char* name) {
    return Settings::current && Settings::current->has(name) ? Settings::current->text(name) : std::string();
}

bool flagSetting(const char* name) {
    return Settings::current && Settings::current->has(name) && Settings::current->flag(name);
}

GameObject& extraPart(Scene& s, GameObject& on, const char* name, Vector3 size, Vector3 pos, Color c) {
    GameObject& o = s.create(name, &on);
    o.setLocalPosition(pos);
    o.add<MeshRenderer>(Mesh::box(size), std::make_shared<Material>("lit", c));
    o.setActive(false);
    return o;
}

std::vector<std::shared_ptr<Texture>> plainSkins() {
    static const Color colours[15] = {
        {0.95f, 0.55f, 0.20f, 1}, {0.25f, 0.55f, 0.95f, 1}, {0.30f, 0.80f, 0.40f, 1}, {0.85f, 0.25f, 0.30f, 1},
        {0.65f, 0.35f, 0.85f, 1}, {0.95f, 0.85f, 0.25f, 1}, {0.20f, 0.75f, 0.80f, 1}, {0.45f, 0.30f, 0.20f, 1},
        {0.90f, 0.90f, 0.92f, 1}, {0.15f, 0.15f, 0.18f, 1}, {0.95f, 0.45f, 0.65f, 1}, {0.55f, 0.65f, 0.25f, 1},
        {0.35f, 0.40f, 0.75f, 1}, {0.80f, 0.55f, 0.35f, 1}, {0.60f, 0.10f, 0.15f, 1}};
    std::vector<std::shared_ptr<Texture>> skins;
    for (int i = 0; i < 15; ++i) skins.push_back(Texture::make("skin" + std::to_string(i + 1), 4, 4, colours[i]));
    return skins;
}

}  // namespace

void buildMenuScene(Scene& s) {
    // The 3D stage: a camera looking at the preview model.
    GameObject& cam = s.create("Main Camera");
    cam.setPosition({0, 1.6f, -4.2f});
    cam.setEulerAngles({8, 0, 0});
    cam.add<Camera>().background = {0.38f, 0.62f, 0.92f, 1};

    // The shop's preview: the runner's model with its clips, idling; a tap on it plays the select clip.
    GameObject& preview = s.create("PlayerMeshMenu");
    preview.setPosition({0, 0, 0});
    preview.setEulerAngles({0, 180, 0});
    Animation& previewClips = preview.add<Animation>();
    AnimationManager& previewAnim = preview.add<AnimationManager>();
    previewAnim.isMenu = true;
    buildRunnerModel(s, preview);
    addRunnerClips(previewClips, previewAnim);
    GameObject& kruk = extraPart(s, preview, "krukMenu", {0.12f, 0.9f, 0.12f}, {0.6f, 1.0f, 0.1f}, {0.5f, 0.35f, 0.2f, 1});
    GameObject& cap = extraPart(s, preview, "capMenu", {0.5f, 0.15f, 0.5f}, {0, 2.12f, 0}, {0.8f, 0.2f, 0.2f, 1});
    GameObject& spect = extraPart(s, preview, "spectMenu", {0.5f, 0.1f, 0.1f}, {0, 1.9f, 0.24f}, {0.1f, 0.1f, 0.1f, 1});
    GameObject& hair = extraPart(s, preview, "hair", {0.5f, 0.25f, 0.5f}, {0, 2.1f, -0.02f}, {0.3f, 0.2f, 0.1f, 1});
    GameObject& sword = extraPart(s, preview, "sword", {0.08f, 0.9f, 0.08f}, {-0.55f, 1.0f, 0.25f}, {0.8f, 0.85f, 0.9f, 1});

    // Sound: the menu's own manager; its music source is also the menu's sound switch target.
    GameObject& sound = s.create("AudiosManager");
    AudioSource& music = sound.add<AudioSource>();
    const sounds::Loop menuMusic = sounds::menuMusic();
    music.clip = menuMusic.clip;
    music.volume = menuMusic.volume;
    music.loop = true;
    music.playOnAwake = true;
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
    shop.skins = plainSkins();
    shop.PlayerMesh = preview;
    shop.PlayerMeshMenu = preview;
    shop.krukMenu = kruk;
    shop.capMenu = cap;
    shop.spectMenu = spect;
    shop.hair = hair;
    shop.sword = sword;
    CharRotate& rotate = menuObj.add<CharRotate>();
    rotate.Player = preview;

    // ---- main panel ----
    GameObject& main = ui::node(s, root, "MainPanel", Place::fill());
    menu.mainPanel = main;
    ui::label(s, main, "Title", "LANERUN", Place::at(0.5f, 0.86f, 1000, 200), 150, accent);
    Button& play = ui::button(s, main, "PlayButton", "PLAY", Place::at(0.5f, 0.3f, 620, 190), ui::palette::green,
                              [&menu] { menu.Play(); }, 96);
    menu.playButton = play.gameObject();
    // Windows leave the bottom strip to the advert banner.
    const Place window{{0, 0}, {1, 1}, {40, 170}, {-40, -40}};
    GameObject& store = ui::panel(s, root, "StoreWindow", window, ui::palette::panel);
    GameObject& shopWin = ui::panel(s, root, "CharacterStore", {{0, 0}, {1, 0}, {0, 150}, {0, 650}}, ui::palette::panel, 0);
    GameObject& achievements = ui::panel(s, root, "AchievementsPanel", window, ui::palette::panel);
    menu.storeWindow = store;
    menu.characterStore = shopWin;
    menu.achivementPanel = achievements;
    GameObject* mainPtr = &main;
    ui::button(s, main, "StoreButton", "UPGRADES", Place::at(0.27f, 0.2f, 440, 120), ui::palette::blue, [&store, mainPtr] {
        store.setActive(true);
        mainPtr->setActive(false);
    });
    ui::button(s, main, "ShopButton", "RUNNERS", Place::at(0.73f, 0.2f, 440, 120), ui::palette::blue, [&shopWin, &shop, mainPtr] {
        shopWin.setActive(true);
        mainPtr->setActive(false);
        shop.isMenuOn();
    });
    ui::button(s, main, "AchievementsButton", "MISSIONS", Place::at(0.27f, 0.125f, 440, 100), ui::palette::panelLight,
               [&achievements, mainPtr] {
                   achievements.setActive(true);
                   mainPtr->setActive(false);
               }, 44);
    ui::button(s, main, "QuitButton", "QUIT", Place::at(0.73f, 0.125f, 440, 100), ui::palette::panelLight,
               [&menu] { menu.quitPanel->setActive(true); }, 44);
    // The sound switch: two buttons in one place, each swapping for the other when pressed.
    Button& soundOn = ui::button(s, main, "SoundOnButton", "SOUND ON", Place::at(0.17f, 0.96f, 300, 90), ui::palette::panelLight,
                                 nullptr, 40);
    Button& soundOff = ui::button(s, main, "SoundOffButton", "SOUND OFF", Place::at(0.17f, 0.96f, 300, 90), ui::palette::red,
                                  nullptr, 40);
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
    ui::button(s, main, "RateButton", "RATE", Place::at(0.83f, 0.96f, 300, 90), ui::palette::panelLight, [&menu] { menu.rate(); }, 40);
    ui::button(s, main, "PrivacyButton", "PRIVACY", Place::at(0.5f, 0.96f, 300, 90), ui::palette::panelLight,
               [&menu] { menu.privacypolicy(); }, 34);

    // Daily gift: its message under the title and a panel that shows for a few seconds.
    DailyGift& gift = menuObj.add<DailyGift>();
    gift.UseOnlineTime = flagSetting("gift.use_online_time");
    gift.timeServiceUrl = setting("gift.time_service_url");
    gift.timeServiceUser = setting("gift.time_service_user");
    gift.giftText = ui::label(s, main, "GiftText", "", Place::at(0.5f, 0.78f, 1000, 80), 46, ui::palette::dim);
    GameObject& giftPanel = ui::panel(s, root, "GiftPanel", Place::at(0.5f, 0.62f, 860, 300), ui::palette::panelLight);
    ui::label(s, giftPanel, "Caption", "DAILY GIFT!", Place::at(0.5f, 0.7f, 800, 100), 70, accent);
    ui::label(s, giftPanel, "Coins", "Come back tomorrow for more", Place::at(0.5f, 0.3f, 800, 80), 40);
    gift.giftProgress = giftPanel;

    // A tap on the runner plays its select clip.
    Button& tapModel = ui::button(s, main, "RunnerTap", "", Place::at(0.5f, 0.5f, 500, 700), {0, 0, 0, 0},
                                  [&previewAnim] { previewAnim.animationState = &AnimationManager::Select; });
    (void)tapModel;

    // ---- upgrade store ----
    ui::label(s, store, "Caption", "UPGRADES", Place::at(0.5f, 0.93f, 800, 120), 80, accent);
    Text& balance = ui::label(s, store, "Coins", "0", Place::at(0.5f, 0.86f, 800, 80), 56);
    menu.coins = balance;
    struct Row {
        const char* name;
        const char* caption;
        Ref<Image>* bar;
        Ref<Text>* price;
        void (Menu::*buy)();
    };
    const Row rows[] = {
        {"Magnet", "COIN MAGNET", &menu.magnetP, &menu.tMagnit, &Menu::MagnetUp},
        {"Boots", "JUMP BOOTS", &menu.ShouseP, &menu.tShouses, &Menu::ShousUp},
        {"Fly", "FLY PACK", &menu.KoverP, &menu.tKover, &Menu::KoverUp},
        {"Double", "DOUBLE COINS", &menu.dcP, &menu.tdoublecoin, &Menu::DoubleUp},
    };
    for (int i = 0; i < 4; ++i) {
        const Row& r = rows[i];
        const float y = 0.72f - 0.16f * float(i);
        GameObject& line = ui::panel(s, store, std::string(r.name) + "Row", Place::at(0.5f, y, 880, 250), ui::palette::panelLight);
        ui::label(s, line, "Caption", r.caption, Place::at(0.3f, 0.75f, 520, 80), 46, ui::palette::text, TextAnchor::MiddleLeft);
        *r.bar = ui::bar(s, line, "Level", Place::at(0.32f, 0.3f, 500, 50), accent);
        Button& buy = ui::button(s, line, std::string(r.name) + "Buy", "1000", Place::at(0.8f, 0.5f, 260, 150),
                                 ui::palette::green, [&menu, f = r.buy] { (menu.*f)(); }, 48);
        *r.price = buy.gameObject().child("Text")->get<Text>();
    }
    ui::button(s, store, "StoreClose", "BACK", Place::at(0.5f, 0.09f, 400, 110), ui::palette::red, [&store, mainPtr] {
        store.setActive(false);
        mainPtr->setActive(true);
    });
    store.setActive(false);

    // ---- character shop ----
    ui::button(s, shopWin, "PrevRunner", "<", Place::at(0.1f, 1.75f, 150, 150), ui::palette::panelLight, [&shop] { shop.lRow(); }, 90);
    ui::button(s, shopWin, "NextRunner", ">", Place::at(0.9f, 1.75f, 150, 150), ui::palette::panelLight, [&shop] { shop.rRow(); }, 90);
    shop.SkinName = ui::label(s, shopWin, "SkinName", "", Place::at(0.5f, 2.9f, 600, 80), 50);
    Button& buyBtn = ui::button(s, shopWin, "BuyButton", "", Place::at(0.5f, 0.78f, 460, 130), ui::palette::green,
                                [&shop] { shop.BuyButton(); });
    shop.price = ui::label(s, buyBtn.gameObject(), "Price", "", Place::fill(), 60);
    shop.buyBtn = buyBtn.gameObject();
    Button& selectBtn = ui::button(s, shopWin, "SelectButton", "", Place::at(0.5f, 0.78f, 460, 130), ui::palette::blue,
                                   [&shop] { shop.SelectButton(); });
    shop.selectButtonText = ui::label(s, selectBtn.gameObject(), "Label", "Select", Place::fill(), 60);
    shop.selectBtn = selectBtn.gameObject();
    selectBtn.gameObject().setActive(false);
    ShopRewardAd& rewardAd = menuObj.add<ShopRewardAd>();
    rewardAd.shop = shop;
    Button& reward = ui::button(s, shopWin, "RewardButton", "FREE GOLD", Place::at(0.5f, 0.48f, 460, 110), accent,
                                [&rewardAd] { rewardAd.Request(); }, 48);
    shop.rewardButton = reward.gameObject();
    GameObject& rewardWindow = ui::panel(s, root, "RewardWindow", Place::at(0.5f, 0.6f, 800, 260), ui::palette::panelLight);
    shop.rewardInfo = ui::label(s, rewardWindow, "Info", "", Place::fill(), 64, accent);
    shop.rewardWindow = rewardWindow;
    GameObject* shopWinPtr = &shopWin;
    ui::button(s, shopWin, "ShopClose", "BACK", Place::at(0.5f, 0.18f, 400, 100), ui::palette::red, [&shop, shopWinPtr, mainPtr] {
        shopWinPtr->setActive(false);
        mainPtr->setActive(true);
        shop.isMenuOff();
    });
    shopWin.setActive(false);

    // ---- achievements: the collection missions and the game-service buttons ----
    GameObject& missions = ui::node(s, achievements, "Missions", {{0, 0.25f}, {1, 1}, {20, 0}, {-20, -30}});
    buildMissionsPanel(s, &missions);
    GPSManager& gps = achievements.add<GPSManager>();
    ui::button(s, achievements, "LeadersButton", "LEADERS", Place::at(0.28f, 0.2f, 380, 90), ui::palette::blue,
               [&gps] { gps.ShowLeaders(); }, 40);
    ui::button(s, achievements, "SignOutButton", "SIGN OUT", Place::at(0.72f, 0.2f, 380, 90), ui::palette::panelLight,
               [&gps] { gps.SignOUT(); }, 40);
    // The missions list sets up a first start's keys and pays finished missions as the menu starts.
    achievements.add<ui::HideAfterStart>();
    ui::button(s, achievements, "AchievementsClose", "BACK", Place::at(0.5f, 0.125f, 400, 100), ui::palette::red,
               [&achievements, mainPtr] {
                   achievements.setActive(false);
                   mainPtr->setActive(true);
               });

    // ---- quit prompt ----
    GameObject& quit = ui::panel(s, root, "QuitPanel", Place::at(0.5f, 0.5f, 860, 460), ui::palette::panel);
    ui::label(s, quit, "Question", "Quit the game?", Place::at(0.5f, 0.7f, 800, 120), 70);
    ui::button(s, quit, "QuitYes", "YES", Place::at(0.28f, 0.25f, 320, 130), ui::palette::red, [&menu] { menu.Quit(); });
    GameObject* quitPtr = &quit;
    ui::button(s, quit, "QuitNo", "NO", Place::at(0.72f, 0.25f, 320, 130), ui::palette::green, [quitPtr, mainPtr] {
        quitPtr->setActive(false);
        mainPtr->setActive(true);
    });
    quit.setActive(false);
    menu.quitPanel = quit;

    // ---- loading screen ----
    GameObject& loading = ui::panel(s, root, "LoadingScreen", Place::fill(), {0.06f, 0.08f, 0.16f, 1}, 0);
    ui::label(s, loading, "Caption", "LANERUN", Place::at(0.5f, 0.62f, 1000, 200), 140, accent);
    menu.lineBar = ui::bar(s, loading, "Bar", Place::at(0.5f, 0.45f, 800, 60), ui::palette::green);
    menu.progressText = ui::label(s, loading, "Progress", "Loading 0%", Place::at(0.5f, 0.38f, 800, 80), 50);
    menu.backgroundBar = loading;
}
