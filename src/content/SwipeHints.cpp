#include "content/SwipeHints.h"

#include "content/Raster.h"
#include "content/UiKit.h"
#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "run/Controller.h"

#include <algorithm>
#include <cmath>

using ui::Place;
namespace palette = ui::palette;

namespace {

constexpr float kStroke = 1.1f;  // seconds of one stroke of the hand
constexpr float kReach = 180;    // canvas units the hand travels in one stroke
constexpr float kHandSize = 190;

// A pointing hand, white with a dark outline, its fingertip at the top.
std::shared_ptr<Texture> handPicture() {
    static const std::shared_ptr<Texture> made = [] {
        const Color ink = rgb(40, 24, 48);
        Raster r(128, 128);
        const Shape finger = shape::capsule({54, 62}, {54, 14}, 10);
        const Shape palm = shape::roundRect({66, 84}, {26, 24}, 14);
        const Shape folded = shape::capsule({70, 66}, {74, 60}, 9) | shape::capsule({84, 70}, {88, 64}, 8) |
                             shape::capsule({92, 78}, {94, 72}, 7);
        const Shape thumb = shape::capsule({44, 90}, {32, 74}, 9);
        const Shape cuff = shape::roundRect({68, 114}, {22, 8}, 4);
        r.draw(finger | palm | folded | thumb, paint::linear({0, 14}, {0, 110}, {1, 1, 1, 1}, rgb(226, 232, 246)), ink, 4);
        r.draw(cuff, rgb(72, 150, 240), ink, 4);
        r.dropShadow({2, 4}, 5, Color{0.05f, 0.02f, 0.1f, 0.4f});
        return r.texture("hand");
    }();
    return made;
}

float smooth(float x) { return x * x * (3 - 2 * x); }

}  // namespace

std::int32_t SwipeHints::made() { return ProtectedPrefs::GetInt(kKey) & kAll; }

const char* SwipeHints::hintFor(std::int32_t madeBits) {
    if ((madeBits & (kLeft | kRight)) != (kLeft | kRight)) return "Swipe to change lanes";
    if (!(madeBits & kJump)) return "Swipe up to jump";
    if (!(madeBits & kRoll)) return "Swipe down to roll";
    return nullptr;
}

void SwipeHints::Start() {
    bits = made();
    runTime = 0;
    if (GameObject* p = scene().findWithTag("Player")) runner = p->get<Controller>();
    if (hand)
        if (auto* rect = hand->get<UIRect>()) handHome = (rect->offsetMin + rect->offsetMax) * 0.5f;
    if (panel) panel->setActive(false);
}

void SwipeHints::Update() {
    runTime += Time::deltaTime;
    watch();
    const char* hint = hintFor(bits);
    const bool up = hint && runTime >= kFrom && runTime <= kUntil && !Controller::iDie && !GameFlags::pause;
    if (panel && panel->activeSelf() != up) panel->setActive(up);
    if (!up) return;
    if (text) text->text = hint;
    showHand(bits);
}

// A swipe left, right, up or down that the runner took: that swipe is made.
void SwipeHints::watch() {
    if (bits == kAll || !runner) return;
    using D = Controller::SwipeDirection;
    std::int32_t now = 0;
    if (runner->swiped(D::Left)) now |= kLeft;
    if (runner->swiped(D::Right)) now |= kRight;
    if (runner->swiped(D::Jump)) now |= kJump;
    if (runner->swiped(D::Duck)) now |= kRoll;
    note(now);
}

void SwipeHints::note(std::int32_t now) {
    if ((bits | now) == bits) return;
    bits |= now;
    ProtectedPrefs::SetInt(kKey, bits);
}

// The hand strokes the way of the swipe it asks for, fading in at the start of each stroke and out
// at its end; for the lanes it strokes to each side still to learn.
void SwipeHints::showHand(std::int32_t madeBits) {
    const float phase = std::fmod(runTime - kFrom, 2 * kStroke) / kStroke;  // 0..2: two strokes
    const int stroke = phase < 1 ? 0 : 1;
    const float s = phase - float(stroke);
    Vector2 way{0, 0};
    if ((madeBits & (kLeft | kRight)) != (kLeft | kRight)) {
        const bool left = !(madeBits & kLeft) && (stroke == 0 || (madeBits & kRight));
        way = left ? Vector2(-1, 0) : Vector2(1, 0);
    } else {
        way = !(madeBits & kJump) ? Vector2(0, 1) : Vector2(0, -1);
    }
    const Vector2 at = handHome + way * (kReach * (smooth(std::min(s / 0.75f, 1.0f)) - 0.5f));
    if (auto* rect = hand ? hand->get<UIRect>() : nullptr) {
        rect->offsetMin = at - Vector2(kHandSize / 2);
        rect->offsetMax = at + Vector2(kHandSize / 2);
    }
    if (handImage) handImage->color.a = std::clamp(std::min(s / 0.15f, (1 - s) / 0.2f), 0.0f, 1.0f);
}

void prepareSwipeHints() { handPicture(); }

SwipeHints& addSwipeHints(Scene& s, GameObject& canvas) {
    SwipeHints& hints = canvas.add<SwipeHints>();
    GameObject& panel = ui::node(s, canvas, "SwipeHint", Place::fill());
    GameObject& frame = ui::frame(s, panel, "HintFrame");
    // Above the runner, under the counters: the line on a dark pill, the hand stroking under it.
    GameObject& pill = ui::panel(s, frame, "HintPill", Place::at(0.5f, 0.82f, 820, 120), palette::hudPill, 60);
    hints.text = &ui::raisedLabel(s, pill, "Text", "", Place::fill(), 60, palette::text);
    Image& hand = ui::picture(s, frame, "Hand", Place::at(0.5f, 0.72f, kHandSize, kHandSize), handPicture());
    hints.hand = &hand.gameObject();
    hints.handImage = &hand;
    hints.panel = &panel;
    return hints;
}
