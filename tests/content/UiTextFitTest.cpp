// Every text of the title screen, the menu and the run's HUD fits its box, with the longest texts
// the game puts in it, at the screen sizes of phones upright and on their side.
#include "app/Session.h"
#include "content/Characters.h"
#include "content/UiKit.h"
#include "flow/GameControll.h"
#include "meta/DailyGift.h"
#include "meta/Menu.h"
#include "meta/ShopMenu.h"
#include "pickups/Catalogue.h"
#include "pickups/MissionsList.h"
#include "pickups/itemAbsorb.h"
#include "platform/runtime/UI.h"
#include "platform/sdl/TextCache.h"
#include "support/HeadlessGame.h"

#include <SDL2/SDL_ttf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Samples = std::map<const Text*, std::vector<std::string>>;

// Widths of text as the renderer's fonts set it.
class Ruler {
public:
    ~Ruler() {
        for (auto& [_, f] : fonts_) TTF_CloseFont(f);
    }
    // Opens a font the first time its weight and size are asked for and keeps it for later calls.
    // operator[] puts a null entry in the map for a new key, and the reference f lets TTF_OpenFont
    // fill that same entry.
    int width(const std::string& s, bool bold, int px) {
        TTF_Font*& f = fonts_[{bold, px}];
        if (!f) {
            f = TTF_OpenFont(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                  : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             px);
            // Hinting can change how wide glyphs are set, so the measured widths depend on this
            // setting.
            if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        }
        int w = 0, h = 0;
        if (!f || s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
        return w;
    }

private:
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
};

// The boxes made for messages that run over several lines.
bool wraps(const GameObject& o) {
    // Looks at the object and its direct parent only: "Message/Text" may wrap, while a text two
    // levels below "Message" may not.
    for (const char* name : {"Message", "Info"})
        if (o.name() == name || (o.parent() && o.parent()->name() == name)) return true;
    return false;
}

std::string pathOf(const GameObject& o) { return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name(); }

// The texts that do not fit their boxes, as "path: text".
std::vector<std::string> misfits(Scene& scene, const Samples& samples) {
    TextCache cache;
    Ruler ruler;
    std::vector<std::string> out;
    for (Component* c : scene.components()) {
        const auto* t = dynamic_cast<const Text*>(c);
        // Components that are no Text give null here and are skipped, as are texts with no UIRect
        // or no canvas: they have no box to measure against.
        const UIRect* r = t ? t->get<UIRect>() : nullptr;
        if (!r || !r->canvas()) continue;
        // A copy of another text shows what that one shows.
        const Text* source = t;
        // Follows a chain of echoes to the first text, because samples are keyed by the original.
        // The copy is then tried with the original's strings in its own box. An echo with no
        // source ends the walk.
        while (const auto* echo = source->get<ui::TextEcho>()) {
            if (!echo->source) break;
            source = echo->source.get();
        }
        // An echo may not yet show its source's present text, so both strings are tried. For a
        // plain text they are the same.
        std::vector<std::string> texts{t->text, source->text};
        if (auto it = samples.find(source); it != samples.end())
            texts.insert(texts.end(), it->second.begin(), it->second.end());

        const Rect box = r->screenRect();
        // Font size in real pixels, rounded to the nearest: size 30 on a canvas scaled by 1.5 is
        // set at 45.
        const int px = int(std::lround(float(t->fontSize) * r->canvas()->scaleFactor()));
        for (const std::string& s : texts) {
            if (s.empty()) continue;
            const auto& lines = cache.layout(s, t->bold, px, int(std::floor(box.width)));
            // One pixel of slack for rounding: three lines of 20 pass in a box 59 high and fail in
            // one 58 high.
            bool fits = float(lines.size()) * float(cache.lineSkip(t->bold, px)) <= box.height + 1;
            // Captions keep to the lines they are given; only the message boxes wrap.
            const size_t given = size_t(std::count(s.begin(), s.end(), '\n')) + 1;
            // A text with one line break is given two lines. A third means that the layout had to
            // wrap it, which counts as a misfit outside the message boxes.
            fits = fits && (lines.size() <= given || wraps(t->gameObject()));
            for (const std::string& line : lines) fits = fits && float(ruler.width(line, t->bold, px)) <= box.width + 1;
            if (!fits) out.push_back(pathOf(t->gameObject()) + ": " + s);
        }
    }
    return out;
}

// Throws instead of returning null, so a scene without the component fails the test at once and
// the callers can use the reference unchecked.
template <class T>
T& find(Session& session) {
    T* c = session.engine().scene().findObjectOfType<T>();
    if (!c) throw std::runtime_error("missing component");
    return *c;
}

// A reference that is not set is skipped. A second call for the same text replaces its list and
// does not extend it.
void add(Samples& samples, const Ref<Text>& t, std::vector<std::string> texts) {
    if (t) samples[t.get()] = std::move(texts);
}

// The keys are pointers into the session's scene, so the map may only be used while that session
// lives and its texts are still there.
Samples menuSamples(Session& session) {
    Samples s;
    Menu& menu = find<Menu>(session);
    add(s, menu.coins, {"99999999"});
    for (const Ref<Text>* price : {&menu.tMagnit, &menu.tShouses, &menu.tKover, &menu.tdoublecoin})
        add(s, *price, {"1000", "9000", "Full!"});
    add(s, menu.progressText, {"Loading 0%", "Loading 100%"});
    add(s, find<DailyGift>(session).giftText,
        {"DAY 5: Your bonus + 5000 Golds", "DAY 3: Your bonus + 1500 Golds", "Error: no Internet connection!"});
    ShopMenu& shop = find<ShopMenu>(session);
    add(s, shop.rewardInfo, {"You won 1500 gold!", "You won 100 gold!"});
    add(s, shop.price, {"10 000", "199 000"});
    add(s, shop.selectButtonText, {"Select", "Selected"});
    // Walks all objects because the plate is known only by its name. Each plate gets the name of
    // every look, not just the one on show.
    for (const auto& o : session.engine().scene().objects()) {
        if (o->name() != "NamePlate") continue;  // the shop's name of the runner on show
        std::vector<std::string> names;
        for (const auto& look : characters::characterLooks()) names.emplace_back(look.name);
        if (GameObject* name = o->find("Name/Text")) s[name->get<Text>()] = names;
        if (GameObject* place = o->find("Place/Text")) s[place->get<Text>()] = {"15 / 15"};
    }
    MissionsList& m = find<MissionsList>(session);
    // Without this check a mission that has no line would go unmeasured and unnoticed.
    EXPECT_EQ(m.lines.size(), missions().size());
    for (const auto& [tag, line] : m.lines) add(s, line, {"119 / 120", "99 / 100", "110K gold", "SWORD ADD"});
    return s;
}

// Distance and scores go through the game's own formatting, so a change of format is measured too.
// The distance here becomes "01234560", eight digits.
Samples runSamples(Session& session) {
    Samples s;
    GameControll& gc = find<GameControll>(session);
    add(s, gc.coine, {"99999"});
    add(s, gc.distance, {GameControll::distanceText(123456.f)});
    add(s, gc.potatoCount, {"999"});
    add(s, gc.goCoin, {"99999"});
    add(s, gc.goScore, {GameControll::scoreText(1234567.f)});
    add(s, gc.goBScore, {GameControll::scoreText(1234567.f)});
    add(s, find<itemAbsorb>(session).infoText,
        {"COMPLETED!\n YOUR BONUS: 110K GOLD.", "COMPLETED!\n YOUR BONUS: SWORD.", "YAHOO-H!\n BAG +150 GOLD."});
    return s;
}

struct ScreenSize {
    int w, h;
};

}  // namespace

TEST(UiTextFit, EveryTextFitsItsBox) {
    for (const ScreenSize size :
         {ScreenSize{540, 960}, ScreenSize{1080, 1920}, ScreenSize{1280, 720}, ScreenSize{1080, 2340}}) {
        for (const char* scene : {"splash", "start", "main"}) {
            SCOPED_TRACE(std::string(scene) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
            // Class-wide state outlives a session, so each of the twelve pairs of size and scene
            // starts from a reset.
            resetGameState();
            SimOptions o;
            o.scene = scene;
            o.frames = 3;
            o.ads = "off";
            // A fixed date keeps texts that depend on the day the same in every run.
            o.now = "2026-12-23T09:00:00";
            o.screenWidth = size.w;
            o.screenHeight = size.h;
            Session session(o);
            while (session.step()) {}
            // Stays empty for the splash, whose texts are measured just as they stand.
            Samples samples;
            if (std::string(scene) == "start") samples = menuSamples(session);
            if (std::string(scene) == "main") samples = runSamples(session);
            // ADD_FAILURE does not stop the test, so one run lists the misfits of all sizes and
            // scenes.
            for (const std::string& m : misfits(session.engine().scene(), samples)) ADD_FAILURE() << m;
        }
    }
}
