#include "content/GameServicePanels.h"

#include "content/UiArt.h"
#include "content/UiBehaviours.h"
#include "content/UiKit.h"
#include "flow/GameControll.h"
#include "meta/ProtectedPrefs.h"
#include "pickups/GPSManager.h"
#include "platform/Clock.h"
#include "platform/GameService.h"
#include "platform/Settings.h"
#include "run/Controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

using ui::Place;
namespace palette = ui::palette;

namespace gameservice {

namespace {

std::function<bool()> collected(const char* countKey, std::int32_t n) {
    return [countKey, n] { return ProtectedPrefs::GetInt(countKey) >= n; };
}

const std::vector<Achievement>& table() {
    static const std::vector<Achievement> t = {
        {"gps.achievement_treasure_chest", "Treasure Chest", "Collect 80 keys", collected("Keys", 80)},
        {"gps.achievement_big_bang", "Big Bang", "Collect 50 bombs", collected("Bombs", 50)},
        {"gps.achievement_diamond_pickaxe", "Diamond Pickaxe", "Collect 85 pickaxes", collected("Kirpas", 85)},
        {"gps.achievement_watermelons_harvest", "Watermelon Harvest", "Collect 70 watermelons", collected("Arbuzs", 70)},
        {"gps.achievement_birthday", "Birthday", "Collect 120 cakes", collected("Cakes", 120)},
        {"gps.achievement_savior", "Savior", "Take a second chance", [] { return false; }},  // seen in the run
        {"gps.achievement_chickens_paty", "Chickens' Party", "Collect 40 eggs", collected("Eggs", 40)},
        {"gps.achievement_crafting_warrior", "Crafting Warrior", "Collect 100 swords", collected("Swords", 100)},
    };
    return t;
}

std::string settingOr(const char* name) {
    const Settings* s = Settings::current;
    if (s && s->has(name)) {
        try {
            if (std::string v = s->text(name); !v.empty()) return v;
        } catch (const SettingsError&) {}
    }
    return name;
}

// "12345" as "12 345".
std::string grouped(std::int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

// A window over its own dim layer, with a BACK that closes it (and that the back key presses).
GameObject& panelWindow(Scene& s, GameObject& root, const char* name, const char* title, float height, GameObject*& layerOut,
                        std::vector<Button*>& backs) {
    GameObject& layer = ui::shade(s, root, name, true);
    GameObject& frame = ui::frame(s, layer);
    // Over the missions window, the same size.
    GameObject& window = ui::window(s, frame, "Window",
                                    Place::from(ui::kBottom, 0, ui::kBannerStrip + 20 + height / 2, 1000, height), title);
    GameObject* l = &layer;
    backs.push_back(&ui::button(
        s, window, std::string(name) + "Close", "BACK", Place::from(ui::kBottom, 0, 110, 360, 124), palette::red,
        [l] { l->setActive(false); }, 50, uiart::icon("arrowLeft")));
    layerOut = &layer;
    return window;
}

struct Row {
    Ref<GameObject> row;
    Ref<Text> left, middle, right;
    Ref<Image> star;
};

// Fills the leaders panel from the service each frame it is up.
class LeadersList : public Behaviour {
public:
    std::vector<Row> rows;
    Ref<GameObject> empty;

protected:
    void LateUpdate() override {
        const std::vector<GameService::Score> top = GameService::current().topScores(leaderboardId());
        for (size_t i = 0; i < rows.size(); ++i) {
            Row& r = rows[i];
            const bool used = i < top.size();
            if (r.row) r.row->setActive(used);
            if (!used) continue;
            if (r.left) r.left->text = std::to_string(i + 1);
            if (r.middle) r.middle->text = grouped(top[i].value);
            if (r.right) r.right->text = dateText(top[i].date);
        }
        if (empty) empty->setActive(top.empty());
    }
};

// Fills the achievements panel from the service each frame it is up.
class AchievementsList : public Behaviour {
public:
    std::vector<Row> rows;

protected:
    void LateUpdate() override {
        const auto list = achievements();
        for (size_t i = 0; i < rows.size() && i < list.size(); ++i) {
            Row& r = rows[i];
            const std::optional<std::string> on = GameService::current().unlockedOn(achievementId(list[i]));
            if (r.right) {
                r.right->text = on ? "Unlocked " + dateText(*on) : list[i].goal;
                r.right->color = on ? palette::accent : palette::dim;
            }
            if (r.star) r.star->sprite = ui::sprite(uiart::icon(on ? "starFull" : "starEmpty"));
        }
    }
};

// Hides what lies under a panel (the missions window, whose title would show round this one's)
// while the panel is up.
class Covers : public Behaviour {
public:
    Ref<GameObject> under;

protected:
    void OnEnable() override {
        if (under) under->setActive(false);
    }
    void OnDisable() override {
        if (under) under->setActive(true);
    }
};

// Shows the sign-out button while signed in and the sign-in button otherwise.
class SignInSwitch : public Behaviour {
public:
    Ref<GameObject> signOut, signIn;

protected:
    void LateUpdate() override {
        const bool in = GameService::current().signedIn();
        if (signOut && signOut->activeSelf() != in) signOut->setActive(in);
        if (signIn && signIn->activeSelf() == in) signIn->setActive(!in);
    }
};

}  // namespace

std::span<const Achievement> achievements() { return table(); }
std::string achievementId(const Achievement& a) { return settingOr(a.setting); }
std::string leaderboardId() { return settingOr("gps.leaderboard_top_craglane"); }

std::string today() {
    const DateTime d = Clock::now();
    return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
}

std::string dateText(const std::string& iso) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto d = DateTime::parseIso(iso + "T00:00:00");
    if (!d) return iso;
    return fmt::format("{} {} {}", d->day, months[d->month - 1], d->year);
}

int reportAchievements() {
    int fresh = 0;
    for (const Achievement& a : achievements())
        if (a.reached() && GameService::current().unlockAchievement(achievementId(a), today())) ++fresh;
    return fresh;
}

std::int64_t runScore(float d) {
    if (!(d > 0)) return 0;
    return std::llround(std::min(double(d), 1e15)) * 10;
}

void RunReport::LateUpdate() {
    if (!flow) return;
    if (flow->secondChances() > secondChancesSeen_)
        GameService::current().unlockAchievement(settingOr("gps.achievement_savior"), today());
    secondChancesSeen_ = flow->secondChances();
    // The frame the run ends in is still the run's: a scene load asked for by leaving it comes at
    // the frame's end, after this.
    if (flow->runEnded() && !reported_) {
        reported_ = true;
        GameService::current().submitScore(leaderboardId(), runScore(Controller::Distance), today());
        reportAchievements();
    }
}

std::vector<Button*> addGameService(Scene& s, GameObject& root, GameObject& window, GPSManager& gps, float y) {
    std::vector<Button*> backs;
    // The leaders: ten rows of rank, score and date.
    GameObject* leadersLayer = nullptr;
    GameObject& leaders = panelWindow(s, root, "LeadersPanel", "LEADERS", 1620, leadersLayer, backs);
    LeadersList& leadersList = leadersLayer->add<LeadersList>();
    ui::raisedLabel(s, leaders, "Caption", "Your best runs", Place::from(ui::kTop, 0, -130, 800, 70), 44, palette::dim);
    for (int i = 0; i < 10; ++i) {
        GameObject& row = ui::card(s, leaders, fmt::format("Run{}", i + 1),
                                   Place::from(ui::kTop, 0, -230 - 104 * float(i), 820, 92), 30);
        Row r;
        r.row = row;
        r.left = ui::raisedLabel(s, row, "Rank", "", {{0, 0}, {0, 1}, {10, 0}, {110, 0}}, 48,
                                 i < 3 ? palette::accent : palette::text);
        r.middle = ui::raisedLabel(s, row, "Score", "", {{0, 0}, {0.55f, 1}, {120, 0}, {0, 0}}, 48, palette::text,
                                   TextAnchor::MiddleLeft);
        r.right = ui::raisedLabel(s, row, "Date", "", {{0.55f, 0}, {1, 1}, {0, 0}, {-30, 0}}, 38, palette::dim,
                                  TextAnchor::MiddleRight);
        leadersList.rows.push_back(r);
    }
    Text& none = ui::raisedLabel(s, leaders, "NoRuns", "No runs yet: play one!", Place::from(ui::kTop, 0, -420, 800, 90),
                                 50);
    leadersList.empty = none.gameObject().parent();
    leadersLayer->add<Covers>().under = window;
    gps.leadersPanel = leadersLayer;

    // The achievements: the eight of the settings, each with its goal or the date it was unlocked.
    GameObject* achievementsLayer = nullptr;
    GameObject& awards = panelWindow(s, root, "GameAchievementsPanel", "ACHIEVEMENTS", 1620, achievementsLayer, backs);
    AchievementsList& awardsList = achievementsLayer->add<AchievementsList>();
    const auto list = achievements();
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject& row = ui::card(s, awards, fmt::format("Achievement{}", i + 1),
                                   Place::from(ui::kTop, 0, -190 - 134 * float(i), 840, 120), 30);
        Row r;
        r.star = ui::picture(s, row, "Star", Place::from(ui::kLeft, 66, 0, 92, 92), uiart::icon("starEmpty"));
        ui::raisedLabel(s, row, "Title", list[i].title, {{0, 0.5f}, {1, 1}, {130, -6}, {-20, -6}}, 44, palette::text,
                        TextAnchor::MiddleLeft);
        r.right = ui::label(s, row, "State", list[i].goal, {{0, 0}, {1, 0.5f}, {130, 8}, {-20, 0}}, 34, palette::dim,
                            TextAnchor::MiddleLeft);
        awardsList.rows.push_back(r);
    }
    achievementsLayer->add<Covers>().under = window;
    gps.achievementsPanel = achievementsLayer;

    // The buttons, in a row that closes up round the one of sign-in and sign-out that is hidden.
    Button& showLeaders = ui::button(
        s, window, "LeadersButton", "LEADERS", Place::from(ui::kBottom, -320, y, 270, 110), palette::blue,
        [&gps] { gps.ShowLeaders(); }, 40);
    Button& showAwards = ui::button(
        s, window, "GameAchievementsButton", "ACHIEVEMENTS", Place::from(ui::kBottom, 0, y, 360, 110), palette::teal,
        [&gps] { gps.ShowAchievements(); }, 33);
    Button& signOut = ui::button(
        s, window, "SignOutButton", "SIGN OUT", Place::from(ui::kBottom, 320, y, 270, 110), palette::purple,
        [&gps] { gps.SignOUT(); }, 40);
    Button& signIn = ui::button(
        s, window, "SignInButton", "SIGN IN", Place::from(ui::kBottom, 320, y, 270, 110), palette::green,
        [&gps] { gps.SignIN(); }, 40);
    SignInSwitch& sw = window.add<SignInSwitch>();
    sw.signOut = signOut.gameObject();
    sw.signIn = signIn.gameObject();
    ui::CentredRow& row = window.add<ui::CentredRow>();
    row.members = {showLeaders.gameObject(), showAwards.gameObject(), signOut.gameObject(), signIn.gameObject()};
    row.spacing = 20;
    return backs;
}

}  // namespace gameservice
