/*
 * Builds the leaders and achievements panels with the buttons that open them, refills them while
 * they are up, and reports a finished run to the game service. addGameService creates the widgets
 * once and hands references to them to LeadersList, AchievementsList and SignInSwitch, which read
 * the current state in LateUpdate, so nothing has to tell them that a sign-in, a count or a board
 * has changed. Widgets and data are matched by index, so the order in which rows and tabs are
 * built matters. RunReport works apart from the panels and shares with them the ids, the dates and
 * runScore, which keeps device scores and server boards in the same points.
 */
#include "content/GameServicePanels.h"

#include "content/Panels.h"
#include "content/UiArt.h"
#include "content/UiBehaviours.h"
#include "content/UiKit.h"
#include "flow/GameControll.h"
#include "meta/ProtectedPrefs.h"
#include "meta/ServerClient.h"
#include "pickups/GPSManager.h"
#include "platform/services/Clock.h"
#include "platform/services/GameService.h"
#include "platform/store/Settings.h"
#include "run/RunState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

using ui::Place;
namespace palette = ui::palette;

namespace gameservice {

namespace {

// The count is read when the returned function is called, not when it is made, so one table entry
// stays right as the count grows. It captures the key as a bare pointer, so the key must live as
// long as the function does; the table passes string literals.
std::function<bool()> collected(const char* countKey, std::int32_t n) {
    return [countKey, n] { return ProtectedPrefs::GetInt(countKey) >= n; };
}

// The same key and number go into the test and into the progress fields, so the "n / target" shown
// and the moment of unlocking cannot disagree.
Achievement counted(const char* setting, const char* title, const char* goal, const char* countKey, std::int32_t n) {
    return {setting, title, goal, collected(countKey, n), countKey, n};
}

// Built on the first call and constant afterwards, so spans and references into it hold for the
// rest of the program. Its order is the order of the panel's rows.
const std::vector<Achievement>& table() {
    static const std::vector<Achievement> t = {
        counted("gps.achievement_treasure_chest", "Treasure Chest", "Collect 80 keys", "Keys", 80),
        counted("gps.achievement_big_bang", "Big Bang", "Collect 50 bombs", "Bombs", 50),
        counted("gps.achievement_diamond_pickaxe", "Diamond Pickaxe", "Collect 85 pickaxes", "Kirpas", 85),
        counted("gps.achievement_watermelons_harvest", "Watermelon Harvest", "Collect 70 watermelons", "Arbuzs", 70),
        counted("gps.achievement_birthday", "Birthday", "Collect 120 cakes", "Cakes", 120),
        {"gps.achievement_savior", "Savior", "Take a second chance", [] { return false; }},  // seen in the run
        counted("gps.achievement_chickens_paty", "Chickens' Party", "Collect 40 eggs", "Eggs", 40),
        counted("gps.achievement_crafting_warrior", "Crafting Warrior", "Collect 100 swords", "Swords", 100),
    };
    return t;
}

// Looks up a setting's text and falls back to the setting's own name when there are no settings,
// the name is absent, reading it throws SettingsError, or the text is empty. Callers thus get a
// non-empty id for any non-empty name.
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
    // Only the digits of the magnitude are grouped; the minus sign is put back at the end, so it
    // does not count as a digit when the spaces are placed.
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever the digits still to come are a multiple of three: in "12345"
        // that is at i = 2, with three left. The i > 0 test keeps "123456" from starting with a
        // space.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

// The widgets of one line in either panel. Score and board rows use the three texts and leave star
// empty; achievement rows use star and right only. That is why the code that fills them tests a
// reference before using it.
struct Row {
    Ref<GameObject> row;
    Ref<Text> left, middle, right;
    Ref<Image> star;
};

// Fills the leaders panel each frame it is up: the service's board signed in, the same runs as this
// device keeps them signed out. With the game's server, the tabs above show its boards instead (all
// time, this week, today): the first runs, and the player's own with its neighbours when it is
// further down; a tap on one downloads it to watch. Offline, the device's list is still there.
class LeadersList : public Behaviour {
public:
    // The device's own runs, best first; row i shows the i-th score the service returns.
    std::vector<Row> rows;
    // The "no runs" text and the sign-in card; both belong to the device's list and are hidden
    // while a board shows.
    Ref<GameObject> empty, prompt;
    Ref<Text> caption;
    // With a server: the tabs (the device's list, then the three boards) and the board's rows.
    std::vector<Ref<Text>> tabTexts;
    // Stays empty when the panel was built without a server. Row i shows shown_[i], which is also
    // how a tap finds its run.
    std::vector<Row> boardRows;
    // 0 is the device's list; 1, 2 and 3 are the boards of all time, this week and today.
    int tab = 0;

    // Tab must be set before the refresh, since period() is worked out from it. Clearing
    // watchAsked_ drops the message about a run asked for earlier, so a failed fetch does not
    // cover the new tab's caption.
    void choose(int t) {
        tab = t;
        watchAsked_.clear();
        if (ServerClient* c = ServerClient::current(); c && t > 0) c->refreshBoard(period());
    }
    // The index counts rows on screen, not ranks: with the player far down the board, row 3 may
    // hold rank 39. Entries whose submission is 0 are ignored, as are taps beyond the filled rows.
    void watchRow(size_t i) {
        ServerClient* c = ServerClient::current();
        if (!c || i >= shown_.size() || shown_[i].submission == 0) return;
        c->fetchRun(shown_[i].submission);
        // The name is kept as text because shown_ is rebuilt each frame, while the loading message
        // needs it until the fetch ends.
        watchAsked_ = nameOf(shown_[i], *c);
    }

protected:
    // Opening the panel again asks for a fresh board and forgets the last watch request. The
    // device's list needs neither, as it is read every frame.
    void OnEnable() override {
        if (tab > 0) choose(tab);
    }
    void LateUpdate() override {
        const ServerClient* c = ServerClient::current();
        // True only with a server at hand, so showBoard may dereference c; if the server is gone,
        // the device's list shows whatever the tab says.
        const bool board = c && tab > 0;
        for (size_t i = 0; i < tabTexts.size(); ++i)
            if (tabTexts[i]) tabTexts[i]->color = int(i) == tab ? palette::accent : palette::text;
        if (board) showBoard(*c);
        else showDevice();
    }

private:
    // Tab 1 gives period 0, tab 2 gives 1 and tab 3 gives 2, so the enum's values must keep the
    // order of the tabs. The clamp makes tab 0 count as the first board instead of -1.
    ServerClient::Period period() const { return static_cast<ServerClient::Period>(std::clamp(tab - 1, 0, 2)); }

    static std::string nameOf(const ServerClient::Entry& e, const ServerClient& c) {
        if (!e.name.empty()) return e.name;
        return e.account == c.account() ? "You" : "A runner";
    }

    // Both sets of rows live in the same window, so each of the two show methods first hides the
    // other's rows.
    void showDevice() {
        for (Row& r : boardRows)
            if (r.row && r.row->activeSelf()) r.row->setActive(false);
        const bool in = GameService::current().signedIn();
        const std::vector<GameService::Score> top = GameService::current().topScores(leaderboardId());
        for (size_t i = 0; i < rows.size(); ++i) {
            Row& r = rows[i];
            // With three scores, rows 0 to 2 are filled and the other seven hidden; scores beyond
            // the last row are not shown.
            const bool used = i < top.size();
            if (r.row) r.row->setActive(used);
            if (!used) continue;
            if (r.left) r.left->text = std::to_string(i + 1);
            if (r.middle) r.middle->text = grouped(top[i].value);
            if (r.right) r.right->text = dateText(top[i].date);
        }
        if (empty) empty->setActive(top.empty());
        // Prompt and sign-in state should be opposites, so equal values mean the prompt has to
        // change. Testing first avoids a setActive call on every frame.
        if (prompt && prompt->activeSelf() == in) prompt->setActive(!in);
        if (caption) caption->text = in ? "Your best runs on the game service" : "Your best runs on this device";
    }

    void showBoard(const ServerClient& c) {
        for (Row& r : rows)
            if (r.row && r.row->activeSelf()) r.row->setActive(false);
        if (prompt && prompt->activeSelf()) prompt->setActive(false);
        const ServerClient::Board& b = c.board(period());
        // The first runs; when the player's own is further down, the last three rows are it and the
        // runs either side of it.
        shown_.clear();
        // Six as addGameService builds them. The far-down case subtracts three from this unsigned
        // number, so it needs at least three rows.
        const size_t n = boardRows.size();
        // A player ranked within the rows is already among the first runs and needs no special
        // place. Without neighbours to show, the board keeps all its rows for the top.
        const bool farDown = b.player && b.player->rank > std::int64_t(n) && !b.around.empty();
        // With six rows and the player at rank 40, this takes ranks 1 to 3 and leaves three rows
        // for 39, 40 and 41.
        for (size_t i = 0; i < b.top.size() && shown_.size() < (farDown ? n - 3 : n); ++i) shown_.push_back(b.top[i]);
        if (farDown) {
            auto mine = std::find_if(b.around.begin(), b.around.end(),
                                     [&](const ServerClient::Entry& e) { return e.account == b.player->account; });
            // If the player's account is not among the neighbours, the list simply starts at the
            // first of them.
            if (mine == b.around.end()) mine = b.around.begin();
            // Steps back one run so that the player's lands in the middle, unless it is the first
            // neighbour, where there is nothing before it. If it is the last, only two rows are
            // added and the sixth stays hidden.
            const auto from = mine == b.around.begin() ? mine : mine - 1;
            for (auto it = from; it != b.around.end() && shown_.size() < n; ++it) shown_.push_back(*it);
        }
        for (size_t i = 0; i < n; ++i) {
            Row& r = boardRows[i];
            const bool used = i < shown_.size();
            if (r.row && r.row->activeSelf() != used) r.row->setActive(used);
            if (!used) continue;
            const ServerClient::Entry& e = shown_[i];
            // An empty account must not count as a match, or entries without an account would be
            // coloured as the player's own.
            const bool own = !c.account().empty() && e.account == c.account();
            if (r.left) {
                r.left->text = std::to_string(e.rank);
                r.left->color = own ? palette::accent : palette::text;
            }
            if (r.middle) {
                r.middle->text = nameOf(e, c);
                r.middle->color = own ? palette::accent : palette::text;
            }
            // The server keeps distances; passing them through runScore gives the same points that
            // the device's list was submitted with.
            if (r.right) r.right->text = grouped(runScore(float(e.distance)));
        }
        // An empty board is announced in the caption by status(), so the device list's own text
        // stays hidden.
        if (empty) empty->setActive(false);
        if (caption) caption->text = status(c, b);
    }

    // Picks the one message for the caption, and the first case that applies wins: a running
    // fetch, a failed one, a board not loaded yet, a refused run, runs waiting to be sent, an
    // empty board, and last the plain caption.
    std::string status(const ServerClient& c, const ServerClient::Board& b) const {
        if (c.fetchingRun()) return "Loading the run of " + watchAsked_ + "...";
        // An error counts only while a watch request is remembered; choose() forgets it, so
        // changing tabs clears the message. The test also ensures that why below has a first
        // letter.
        if (!watchAsked_.empty() && !c.fetchError().empty()) {
            if (c.fetchError() == "offline") return "Offline: the run cannot be fetched";
            std::string why = c.fetchError();
            // The cast matters because toupper is undefined for negative values, which a plain
            // char can hold for bytes outside ASCII.
            why[0] = char(std::toupper(static_cast<unsigned char>(why[0])));
            return why;
        }
        // Nothing loaded and no error means the answer is still on its way. Once a board has
        // loaded, its error is not looked at here and the rows stay up.
        if (!b.loaded) return b.error.empty() ? "Loading the board..." : "Offline: the boards need the game's server";
        if (const auto refused = c.lastRefused())
            return fmt::format("Your run of {} was refused: it did not replay the same",
                               grouped(runScore(float(refused->distance))));
        if (c.queued() > 0)
            return c.queued() == 1 ? "1 run waits to be sent" : fmt::format("{} runs wait to be sent", c.queued());
        if (b.loaded && b.top.empty()) return "No runs yet: be the first!";
        static const char* kCaptions[] = {"All time: tap a run to watch it", "This week: tap a run to watch it",
                                          "Today: tap a run to watch it"};
        return kCaptions[static_cast<int>(period())];
    }

    // Copies of the entries last drawn, so a tap acts on what the player saw even if the board has
    // been refreshed since.
    std::vector<ServerClient::Entry> shown_;
    std::string watchAsked_;
};

// Fills the achievements panel each frame it is up: signed in, each with its unlock date or its goal;
// signed out, each with its goal and how far this device's counts have come.
class AchievementsList : public Behaviour {
public:
    // Row i belongs to achievement i; addGameService adds them in the table's order.
    std::vector<Row> rows;
    Ref<GameObject> prompt;

protected:
    void LateUpdate() override {
        const bool in = GameService::current().signedIn();
        const auto list = achievements();
        for (size_t i = 0; i < rows.size() && i < list.size(); ++i) {
            Row& r = rows[i];
            const Achievement& a = list[i];
            const std::optional<std::string> on = GameService::current().unlockedOn(achievementId(a));
            // Signed in, the service's record decides, even if this device's counts say otherwise;
            // signed out, the counts decide. The second-chance achievement has a test that is
            // always false, so signed out its star stays empty.
            const bool done = in ? on.has_value() : a.reached();
            if (r.right) {
                // Signed out, the count is held between 0 and the target: 95 keys of 80 read "80 /
                // 80". An achievement without a count key shows just its goal.
                if (in) r.right->text = on ? "Unlocked " + dateText(*on) : a.goal;
                else if (a.countKey)
                    r.right->text = fmt::format("{}: {} / {}", a.goal,
                                                std::clamp(ProtectedPrefs::GetInt(a.countKey), 0, a.target), a.target);
                else r.right->text = a.goal;
                r.right->color = done ? palette::accent : palette::dim;
            }
            if (r.star) r.star->sprite = ui::sprite(uiart::icon(done ? "starFull" : "starEmpty"));
        }
        if (prompt && prompt->activeSelf() == in) prompt->setActive(!in);
    }
};

// Shows the sign-out button while signed in and the sign-in button otherwise.
class SignInSwitch : public Behaviour {
public:
    Ref<GameObject> signOut, signIn;

protected:
    void LateUpdate() override {
        const bool in = GameService::current().signedIn();
        // The two tests mirror each other: the sign-out button is wrong when it differs from the
        // signed-in state, the sign-in button when it equals it.
        if (signOut && signOut->activeSelf() != in) signOut->setActive(in);
        if (signIn && signIn->activeSelf() == in) signIn->setActive(!in);
    }
};

// The prompt of a signed-out panel: what signing in brings, and the button that does it.
GameObject& signInPrompt(Scene& s, GameObject& window, const std::string& name, const char* text, GPSManager& gps,
                         const Place& place) {
    GameObject& card = ui::card(s, window, name, place, 30);
    // The right inset of 330 keeps the text clear of the button, which is 290 wide.
    ui::raisedLabel(s, card, "Text", text, {{0, 0}, {1, 1}, {30, 0}, {-330, 0}}, ui::kSmallText, palette::text,
                    TextAnchor::MiddleLeft);
    // The handler holds gps by reference, so gps must outlive the button.
    ui::button(
        s, card, name + "SignIn", "SIGN IN", Place::from(ui::kRight, -160, 0, 290, ui::kTouch), palette::green,
        [&gps] { gps.SignIN(); }, 44);
    // Starts hidden; the list that owns the prompt shows it on its first update if the player is
    // signed out.
    card.setActive(false);
    return card;
}

}  // namespace

// The span points into the static table, so callers may keep it.
std::span<const Achievement> achievements() { return table(); }
std::string achievementId(const Achievement& a) { return settingOr(a.setting); }
std::string leaderboardId() { return settingOr("gps.leaderboard_top_craglane"); }

// Zero-padded year, month and day, the form dateText takes apart again.
std::string today() {
    const DateTime d = Clock::now();
    return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
}

// Turns "2024-03-05" into "5 Mar 2024". Text that does not parse as a date comes back unchanged,
// so a row shows it raw and not blank.
std::string dateText(const std::string& iso) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A midnight time is added because the stored text is a date alone, while the parser is given
    // a full date and time.
    const auto d = DateTime::parseIso(iso + "T00:00:00");
    if (!d) return iso;
    return fmt::format("{} {} {}", d->day, months[d->month - 1], d->year);
}

// Tries each achievement whose count is reached and returns how many unlock calls answered true.
// The second-chance one never passes reached(), so RunReport unlocks it on its own.
int reportAchievements() {
    int fresh = 0;
    for (const Achievement& a : achievements())
        if (a.reached() && GameService::current().unlockAchievement(achievementId(a), today())) ++fresh;
    return fresh;
}

std::int64_t runScore(float d) {
    // Written as a negated comparison so that NaN also gives 0, along with zero and negative
    // distances.
    if (!(d > 0)) return 0;
    // Rounds to a whole unit before multiplying, so scores are multiples of ten: 123.4 gives 1230.
    // The cap at 1e15 keeps huge or infinite distances in range, as ten times that still fits in
    // 64 bits.
    return std::llround(std::min(double(d), 1e15)) * 10;
}

// Watches the flow by polling: a rise in the second-chance count unlocks that achievement at once,
// and the end of the run sends the score.
void RunReport::LateUpdate() {
    if (!flow) return;
    if (flow->secondChances() > secondChancesSeen_)
        GameService::current().unlockAchievement(settingOr("gps.achievement_savior"), today());
    // Updated every frame, also when the count drops, so the first second chance after a reset is
    // noticed again.
    secondChancesSeen_ = flow->secondChances();
    // The frame the run ends in is still the run's: a scene load asked for by leaving it comes at
    // the frame's end, after this.
    if (flow->runEnded() && !reported_) {
        // runEnded() can stay true for many frames; this flag lets the score go out only once.
        reported_ = true;
        GameService::current().submitScore(leaderboardId(), runScore(RunState::Distance), today());
        reportAchievements();
    }
}

// Call once per window. The button handlers keep references to gps and to the list, so both must
// live as long as the buttons.
void addGameService(Scene& s, GameObject& root, GameObject& window, GPSManager& gps) {
    const Place panelPlace = Place::at(0.5f, 0.49f, 1040, 1620).wide(Place::at(0.5f, 0.48f, 1700, 960));
    // Where a signed-out panel's prompt goes: over BACK upright, beside it on its side.
    const Place promptPlace =
        Place::from(ui::kBottom, 0, 272, 940, 170).wide(Place::from(ui::kBottom, -250, 104, 1060, 170));
    // On its side the screen has BACK and the prompt at the same height, 104, so their sideways
    // offsets of 580 and -250 keep them apart; change the two places together.
    const Place backPlace =
        Place::from(ui::kBottom, 0, 104, 380, ui::kTouch).wide(Place::from(ui::kBottom, 580, 104, 380, ui::kTouch));

    // The leaders: ten rows of rank, score and date, in a column upright and in two on its side.
    const ui::PanelParts leadersParts = ui::addPanel(
        s, root,
        {.name = "LeadersPanel", .title = "LEADERS", .place = panelPlace, .covers = &window, .backPlace = backPlace});
    GameObject& leaders = leadersParts.window;
    LeadersList& leadersList = leadersParts.layer.add<LeadersList>();
    // With the game's server the panel has tabs at its top, and the device's list moves down under them.
    const bool server = ServerClient::current() != nullptr;
    // Whether there is a server is settled here, once: tabs and board rows are only built if it
    // exists now.
    leadersList.tab = server ? 1 : 0;  // the server's board of all time first
    const float top = server ? -300.0f : -140.0f;
    leadersList.caption = ui::raisedLabel(
        s, leaders, "Caption", "",
        Place::from(ui::kTop, 0, top, 900, 70).wide(Place::from(ui::kTop, 0, server ? -275.0f : -140.0f, 900, 70)), 44,
        palette::dim);
    for (int i = 0; i < 10; ++i) {
        const Place upright = server ? Place::from(ui::kTop, 0, -390 - 86 * float(i), 860, 80)
                                     : Place::from(ui::kTop, 0, -250 - 104 * float(i), 860, 92);
        // Five rows to a column: i = 7 goes in the right one as its third row, at -360 - 90 * 2 =
        // -540 with a server.
        const Place onItsSide = server ? Place::from(ui::kTop, i < 5 ? -410 : 410, -360 - 90 * float(i % 5), 790, 84)
                                       : Place::from(ui::kTop, i < 5 ? -410 : 410, -240 - 110 * float(i % 5), 790, 96);
        GameObject& row = ui::card(s, leaders, fmt::format("Run{}", i + 1), upright.wide(onItsSide), 30);
        Row r;
        r.row = row;
        // The first three ranks are coloured here for good, since the device's list changes only
        // the text of these rows.
        r.left = ui::raisedLabel(s, row, "Rank", "", {{0, 0}, {0, 1}, {10, 0}, {110, 0}}, 48,
                                 i < 3 ? palette::accent : palette::text);
        r.middle = ui::raisedLabel(s, row, "Score", "", {{0, 0}, {0.55f, 1}, {120, 0}, {0, 0}}, 48, palette::text,
                                   TextAnchor::MiddleLeft);
        r.right = ui::raisedLabel(s, row, "Date", "", {{0.55f, 0}, {1, 1}, {0, 0}, {-30, 0}}, ui::kSmallText, palette::dim,
                                  TextAnchor::MiddleRight);
        leadersList.rows.push_back(r);
    }
    Text& none = ui::raisedLabel(s, leaders, "NoRuns", "No runs yet: play one!",
                                 Place::from(ui::kTop, 0, server ? -480.0f : -420.0f, 800, 90), 50);
    leadersList.empty = none.gameObject().parent();
    // Built with a server too, because the device's tab still shows it to a signed-out player.
    leadersList.prompt = signInPrompt(s, leaders, "LeadersPrompt", "Sign in to keep your runs\non the game service", gps,
                                      promptPlace);
    if (server) {
        // The tabs: this device's runs, then the server's boards of all time, this week and today.
        static const char* kTabs[][2] = {{"LeadersTabMine", "MINE"},
                                         {"LeadersTabAll", "ALL TIME"},
                                         {"LeadersTabWeek", "WEEK"},
                                         {"LeadersTabToday", "TODAY"}};
        // t is the tab number itself, so this order must match the periods and the captions in
        // status().
        for (int t = 0; t < 4; ++t) {
            const Place upright = Place::from(ui::kTop, -375 + 250 * float(t), -175, 235, ui::kTouch);
            const Place onItsSide = Place::from(ui::kTop, -480 + 320 * float(t), -160, 300, ui::kTouch);
            // t is captured by value so that each button keeps its own number after the loop moves
            // on.
            Button& tab = ui::button(
                s, leaders, kTabs[t][0], kTabs[t][1], upright.wide(onItsSide), palette::blue,
                [&leadersList, t] { leadersList.choose(t); }, ui::kSmallText);
            leadersList.tabTexts.push_back(&ui::buttonText(tab));
        }
        // The board's rows: rank, name and score; a tap watches that run.
        for (int i = 0; i < 6; ++i) {
            const Place upright = Place::from(ui::kTop, 0, -420 - 160 * float(i), 900, ui::kTouch);
            const Place onItsSide = Place::from(ui::kTop, i < 3 ? -410 : 410, -370 - 140 * float(i % 3), 790, 130);
            Button& b = ui::button(
                s, leaders, fmt::format("Board{}", i + 1), "", upright.wide(onItsSide), palette::teal,
                [&leadersList, i] { leadersList.watchRow(size_t(i)); }, ui::kSmallText);
            GameObject& face = ui::buttonFace(b);
            Row r;
            r.row = b.gameObject();
            r.left = ui::raisedLabel(s, face, "Rank", "", {{0, 0}, {0, 1}, {20, 0}, {150, 0}}, 44, palette::text,
                                     TextAnchor::MiddleLeft);
            r.middle = ui::raisedLabel(s, face, "Name", "", {{0, 0}, {0.62f, 1}, {160, 0}, {0, 0}}, 44, palette::text,
                                       TextAnchor::MiddleLeft);
            r.right = ui::raisedLabel(s, face, "Score", "", {{0.62f, 0}, {1, 1}, {0, 0}, {-30, 0}}, 44, palette::text,
                                      TextAnchor::MiddleRight);
            // Hidden until showBoard has an entry for it, so no blank button shows while the board
            // loads.
            b.gameObject().setActive(false);
            leadersList.boardRows.push_back(r);
        }
    }
    // The layer is the object that carries LeadersList, so switching it on is what runs the list's
    // OnEnable.
    gps.leadersPanel = leadersParts.layer;

    // The achievements: the eight of the settings, each with its goal or the date it was unlocked.
    const ui::PanelParts awardsParts = ui::addPanel(s, root,
                                                    {.name = "GameAchievementsPanel",
                                                     .title = "ACHIEVEMENTS",
                                                     .place = panelPlace,
                                                     .covers = &window,
                                                     .backPlace = backPlace});
    GameObject& awards = awardsParts.window;
    AchievementsList& awardsList = awardsParts.layer.add<AchievementsList>();
    const auto list = achievements();
    for (size_t i = 0; i < list.size(); ++i) {
        const Place upright = Place::from(ui::kTop, 0, -200 - 140 * float(i), 900, 126);
        // Four to a column: i = 5 is second on the right, at -210 - 150 = -360.
        const Place onItsSide = Place::from(ui::kTop, i < 4 ? -410 : 410, -210 - 150 * float(i % 4), 790, 134);
        GameObject& row = ui::card(s, awards, fmt::format("Achievement{}", i + 1), upright.wide(onItsSide), 30);
        // Only the star and the state text are kept, as the title does not change after this.
        Row r;
        r.star = ui::picture(s, row, "Star", Place::from(ui::kLeft, 66, 0, 92, 92), uiart::icon("starEmpty"));
        ui::raisedLabel(s, row, "Title", list[i].title, {{0, 0.5f}, {1, 1}, {130, -6}, {-20, -6}}, 44, palette::text,
                        TextAnchor::MiddleLeft);
        r.right = ui::label(s, row, "State", list[i].goal, {{0, 0}, {1, 0.5f}, {130, 8}, {-20, 0}}, ui::kSmallText,
                            palette::dim, TextAnchor::MiddleLeft);
        awardsList.rows.push_back(r);
    }
    awardsList.prompt = signInPrompt(s, awards, "AchievementsPrompt", "Sign in to unlock them\non the game service", gps,
                                     promptPlace);
    gps.achievementsPanel = awardsParts.layer;

    // The buttons, in a row that closes up round the one of sign-in and sign-out that is hidden.
    GameObject& buttons = ui::node(
        s, window, "ServiceButtons",
        Place::from(ui::kBottom, 0, 262, 980, ui::kTouch).wide(Place::from(ui::kBottom, -240, 104, 1100, ui::kTouch)));
    // All four buttons start at the centre; the CentredRow below spreads them. Signed out, the
    // three visible ones take 270 + 390 + 270 plus two gaps of 16, which is 962 of the 980
    // available upright. All four together would not fit.
    const auto at = [](float w) { return Place::from(ui::kCentre, 0, 0, w, ui::kTouch); };
    Button& showLeaders = ui::button(
        s, buttons, "LeadersButton", "LEADERS", at(270), palette::blue, [&gps] { gps.ShowLeaders(); }, ui::kSmallText);
    Button& showAwards = ui::button(
        s, buttons, "GameAchievementsButton", "ACHIEVEMENTS", at(390), palette::teal, [&gps] { gps.ShowAchievements(); },
        ui::kSmallText);
    Button& signOut = ui::button(
        s, buttons, "SignOutButton", "SIGN OUT", at(270), palette::purple, [&gps] { gps.SignOUT(); }, ui::kSmallText);
    Button& signIn = ui::button(
        s, buttons, "SignInButton", "SIGN IN", at(270), palette::green, [&gps] { gps.SignIN(); }, ui::kSmallText);
    SignInSwitch& sw = window.add<SignInSwitch>();
    sw.signOut = signOut.gameObject();
    sw.signIn = signIn.gameObject();
    ui::CentredRow& row = buttons.add<ui::CentredRow>();
    row.members = {showLeaders.gameObject(), showAwards.gameObject(), signOut.gameObject(), signIn.gameObject()};
    row.spacing = 16;
}

}  // namespace gameservice
