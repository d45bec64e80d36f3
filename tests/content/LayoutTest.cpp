// Every screen of the game as a finger meets it, on the smallest phone upright (360 x 640) and on
// its side (844 x 390), with the advert banner up and, again, with a notch: each button takes at
// least 44 x 44 CSS pixels, each text is at least 12 CSS pixels high, no two buttons side by side
// overlap, and none lies under the banner or the notch.
#include "app/Session.h"
#include "content/Panels.h"
#include "content/UiKit.h"
#include "meta/Menu.h"
#include "meta/ServerClient.h"
#include "platform/runtime/UI.h"
#include "platform/services/AdsService.h"
#include "platform/services/GameService.h"
#include "support/HeadlessGame.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Limits are in CSS pixels, while Screen and the rectangles use device pixels, so the checks
// convert by Screen::pixelRatio.
constexpr float kMinButton = 44;  // CSS pixels
constexpr float kMinText = 12;

// Recurses up to the root first, giving paths such as Canvas/Area/Left, so a failure tells apart
// objects that share a name.
std::string pathOf(const GameObject& o) { return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name(); }

// w and h are the sides of the shared rectangle, zero or negative when the two are apart. Both
// must exceed half a pixel, so buttons that only touch, such as 0 to 100 beside 100 to 200 (w is
// 0), do not count.
bool overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f;
}

// What is wrong with the screen as it shows now, one line a fault.
std::vector<std::string> faults(Scene& scene) {
    std::vector<std::string> out;
    const float css = Screen::pixelRatio;
    const float W = float(Screen::width), H = float(Screen::height);
    const ScreenInsets& in = Screen::safeInsets;
    // The strip starts at y 0 because y runs upwards from the bottom edge here, as the inset
    // checks below also assume.
    const Rect banner{0, 0, W, Screen::bannerStrip};
    std::vector<const Button*> buttons;
    // Texts are judged in this pass, but buttons are only gathered, since each must later be
    // compared with the others.
    for (Component* c : scene.components()) {
        if (const auto* b = dynamic_cast<const Button*>(c); b && b->isLive() && b->get<UIRect>()) buttons.push_back(b);
        const auto* t = dynamic_cast<const Text*>(c);
        const UIRect* r = t ? t->get<UIRect>() : nullptr;
        if (!t || !t->isLive() || !r || !r->canvas() || t->text.empty()) continue;
        // Font size is in canvas units: the canvas scale turns it into device pixels, the division
        // into CSS pixels. Size 20 at scale 0.5 and ratio 1 gives 10 px, which is reported.
        const float px = float(t->fontSize) * r->canvas()->scaleFactor() / css;
        if (px < kMinText - 0.01f)
            out.push_back(fmt::format("text {} \"{}\" is {:.1f} px", pathOf(t->gameObject()), t->text, px));
    }
    for (const Button* b : buttons) {
        const Rect r = b->get<UIRect>()->screenRect();
        const std::string name = pathOf(b->gameObject());
        // Half a device pixel of slack absorbs rounding: at a ratio of 2, a side of 87.5 still
        // passes for 88.
        if (r.width < kMinButton * css - 0.5f || r.height < kMinButton * css - 0.5f)
            out.push_back(fmt::format("button {} is {:.1f} x {:.1f} px", name, r.width / css, r.height / css));
        if (Screen::bannerStrip > 0 && overlap(r, banner)) out.push_back("button " + name + " lies under the banner");
        // Insets count inwards from each edge. On the 844 wide screen with 30 at both sides, a
        // button must lie between 29.5 and 814.5.
        if (r.x < in.left - 0.5f || r.x + r.width > W - in.right + 0.5f || r.y < in.bottom - 0.5f ||
            r.y + r.height > H - in.top + 0.5f)
            out.push_back(fmt::format("button {} at {:.0f},{:.0f} {:.0f}x{:.0f} leaves the safe area", name, r.x, r.y,
                                      r.width, r.height));
        // The address comparison takes a pair once and never a button with itself. Only siblings
        // are compared, so a panel's buttons may lie over those of a screen beneath it. As address
        // order can change between runs, the message sorts the two names.
        for (const Button* other : buttons)
            if (other < b && other->gameObject().parent() == b->gameObject().parent() &&
                overlap(r, other->get<UIRect>()->screenRect()))
                out.push_back("buttons " + std::min(name, pathOf(other->gameObject())) + " and " +
                              std::max(name, pathOf(other->gameObject())) + " overlap");
    }
    return out;
}

// One row of the table: how to reach a screen, when to measure it, and an object proving it was
// reached.
struct Screenful {
    const char* name;
    const char* shows;  // an object the screen shows
    const char* scene;
    std::vector<std::string> presses;
    double at;                                     // seconds of the session's clock when it is measured
    std::function<void(Session&)> then = nullptr;  // run just before it is measured
    int potatoes = 0;
    bool server = false;  // the game's server is configured (one that does not answer: offline)
};

// Turns on every object of that name directly, for a screen that the row's presses do not open.
void show(Session& s, const char* name) {
    for (const auto& o : s.engine().scene().objects())
        if (o->name() == name) o->setActive(true);
}

// Built on the first call and shared afterwards. A new panel needs a row here or the layout test
// fails. The last two rows press nothing and wait for the run to end by itself, so their times
// depend on the fixed seed and on how the run plays.
const std::vector<Screenful>& screens() {
    static const std::vector<Screenful> all = {
        {"splash", "Splash", "splash", {}, 1},
        {"menu", "PlayButton", "start", {}, 1.5},
        {"upgrades", "MagnetBuy", "start", {"StoreButton@1"}, 1.5},
        {"runners", "NextRunner", "start", {"ShopButton@1"}, 1.5},
        {"runner prompt", "ConfirmNo", "start", {"ShopButton@1"}, 1.5, [](Session& s) { show(s, "RunnerConfirm"); }},
        {"missions", "LeadersButton", "start", {"AchievementsButton@1"}, 1.5},
        {"leaders", "LeadersPanelClose", "start", {"AchievementsButton@1", "LeadersButton@1.3"}, 1.5},
        {"leaders with a server",
         "LeadersTabToday",
         "start",
         {"AchievementsButton@1", "LeadersButton@1.3"},
         1.5,
         nullptr,
         0,
         true},
        {"achievements", "GameAchievementsPanelClose", "start", {"AchievementsButton@1", "GameAchievementsButton@1.3"}, 1.5},
        {"leaders signed out",
         "LeadersPromptSignIn",
         "start",
         {"AchievementsButton@1", "SignOutButton@1.2", "LeadersButton@1.4"},
         1.6},
        {"achievements signed out",
         "AchievementsPromptSignIn",
         "start",
         {"AchievementsButton@1", "SignOutButton@1.2", "GameAchievementsButton@1.4"},
         1.6},
        {"quit prompt", "QuitYes", "start", {"QuitButton@1"}, 1.5},
        {"loading",
         "Progress",
         "start",
         {},
         1.5,
         [](Session& s) { s.engine().scene().findObjectOfType<Menu>()->backgroundBar->setActive(true); }},
        {"run", "PauseButton", "main", {}, 1},
        {"pause", "ContinueButton", "main", {"PauseButton@1"}, 1.5},
        {"count", "Countdown", "main", {"PauseButton@1", "ContinueButton@2.7"}, 3},  // after the pause's advert
        {"second chance", "SaveLifeButton", "main", {}, 6.3, nullptr, 3},
        {"game over", "RestartButton", "main", {}, 8},
    };
    return all;
}

struct Size {
    int w, h;
    ScreenInsets notch;
};

}  // namespace

TEST(Layout, EveryButtonTakesAFingerAndEveryTextIsReadable) {
    const Size sizes[] = {
        {360, 640, {}},
        {844, 390, {}},
        {360, 640, {.top = 30}},                // a notch, upright
        {844, 390, {.left = 30, .right = 30}},  // and on its side
    };
    // Closed panels are collected too, which is how one that no row opens comes to light.
    std::set<std::string> panels, measured;  // every panel met, and those open on a measured screen
    for (const Size& size : sizes) {
        for (const Screenful& sc : screens()) {
            SCOPED_TRACE(fmt::format("{} at {}x{}{}", sc.name, size.w, size.h,
                                     size.notch.top + size.notch.left > 0 ? " with a notch" : ""));
            // Game state, sign-in and insets are global, so each row sets them afresh; a row that
            // signs out would otherwise change the next.
            resetGameState();
            GameService::current().signIn();
            Screen::safeInsets = size.notch;
            SimOptions o;
            o.scene = sc.scene;
            // Half a second to spare, so the loop below stops at sc.at and not because the session
            // is over.
            o.seconds = sc.at + 0.5;
            o.seed = 3;
            o.now = "2026-12-23T09:00:00";
            o.screenWidth = size.w;
            o.screenHeight = size.h;
            o.presses = sc.presses;
            if (sc.potatoes > 0) o.potatoes = sc.potatoes;
            // Declared before the session, so it is destroyed after it.
            std::unique_ptr<ServerClient> server;
            if (sc.server) {
                server = std::make_unique<ServerClient>(ServerClient::Config{.url = "http://127.0.0.1:1", .dataDir = {}});
                ServerClient::makeCurrent(server.get());
            }
            Session session(o);
            // The 1e-9 below keeps a clock that rounded to just under sc.at from taking one step
            // too many.
            AdsService& ads = session.engine().ads();
            // The banner shows from the menu on, as it does after a menu in play.
            while (session.clock() < sc.at - 1e-9 && session.step())
                if (!ads.bannerShowing() && ads.isBannerReady("default")) ads.showBanner(BannerPosition::Bottom, "default");
            if (ads.overlayShowing()) ads.closeOverlay();
            if (sc.then) sc.then(session);
            // Without a banner the check for buttons beneath it would pass without testing
            // anything.
            ASSERT_TRUE(ads.bannerShowing() || std::string(sc.scene) == "splash");
            // Guards against a press that missed, which would leave some other screen to be
            // measured.
            ASSERT_NE(session.engine().scene().findByName(sc.shows), nullptr) << "the screen does not show " << sc.shows;
            // These failures do not stop the test, so one run lists the faults of all the screens
            // it reaches.
            for (const std::string& f : faults(session.engine().scene())) ADD_FAILURE() << f;
            for (const Component* c : session.engine().scene().components())
                if (const auto* p = dynamic_cast<const ui::Panel*>(c)) {
                    panels.insert(p->gameObject().name());
                    if (p->gameObject().activeInHierarchy()) measured.insert(p->gameObject().name());
                }
        }
    }
    for (const std::string& p : panels)
        if (!measured.contains(p))
            ADD_FAILURE() << "panel " << p << " is open on no screen measured here: add a line for it to screens() "
                          << "in tests/content/LayoutTest.cpp";
    // Restores the globals for tests that run later in the same process.
    Screen::safeInsets = {};
    GameService::current().signIn();
}

// The test above sees what it is meant to: a button under the banner, two that overlap, a small one
// and a small text are each found.
TEST(Layout, TheChecksFindEachFault) {
    resetGameState();
    Engine e;
    Screen::width = 360;
    Screen::height = 640;
    GameObject& root = ui::canvas(e.scene(), "Canvas");
    GameObject& area = ui::area(e.scene(), root, "Area");
    ui::button(e.scene(), area, "UnderTheBanner", "A", ui::Place::from(ui::kBottom, 0, -60, 400, 200), {}, [] {});
    // Left and Right2 are 250 units apart and 300 wide, so they share 50. Right is raised by 300,
    // more than its height of 200, and stays clear of both.
    ui::button(e.scene(), area, "Left", "B", ui::Place::from(ui::kCentre, -50, 0, 300, 200), {}, [] {});
    ui::button(e.scene(), area, "Right", "C", ui::Place::from(ui::kCentre, 50, 300, 300, 200), {}, [] {});
    ui::button(e.scene(), area, "Right2", "D", ui::Place::from(ui::kCentre, 200, 0, 300, 200), {}, [] {});
    ui::button(e.scene(), area, "Small", "E", ui::Place::from(ui::kTop, 0, -200, 100, 100), {}, [] {});
    ui::label(e.scene(), area, "Tiny", "tiny", ui::Place::from(ui::kTop, 0, -400, 300, 50), 20);
    e.step(1.0f / 60);
    // faults() reads this value directly, so no further step is needed.
    Screen::bannerStrip = 50;  // as a banner on show sets it
    const std::vector<std::string> found = faults(e.scene());
    const auto has = [&](const std::string& what) {
        for (const std::string& f : found)
            if (f.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("UnderTheBanner lies under the banner"));
    EXPECT_TRUE(has("buttons Canvas/Area/Left and Canvas/Area/Right2 overlap"));
    // The message sorts its names, so this looks for Right paired with a later name, such as
    // Right2.
    EXPECT_FALSE(has("Right and"));
    // Only the size message follows the path with "is".
    EXPECT_TRUE(has("button Canvas/Area/Small is"));
    EXPECT_TRUE(has("text Canvas/Area/Tiny"));
    Screen::bannerStrip = 0;
}
