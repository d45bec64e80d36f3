/*
 * Does the menus' per-frame work in LateUpdate. The timed behaviours hold a countdown that a call
 * or OnEnable fills and LateUpdate runs down in unscaled time, so they go on when the game's time
 * is scaled or stopped. References are checked before use, so an unset target, pill or text is
 * passed over.
 */
#include "content/UiBehaviours.h"

#include "platform/core/PortableMath.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

void CentredRow::LateUpdate() {
    std::vector<UIRect*> shown;
    float total = 0;
    for (const Ref<GameObject>& m : members) {
        if (!m || !m->activeSelf()) continue;
        if (auto* r = m->get<UIRect>()) {
            shown.push_back(r);
            total += r->offsetMax.x - r->offsetMin.x;
        }
    }
    if (shown.empty()) return;
    total += spacing * float(shown.size() - 1);
    // Half the total goes left of the middle: two shown members 200 wide with spacing 24 make 424,
    // so the first starts at centreX - 212 and the second at centreX + 12.
    float x = centreX - total / 2;
    for (UIRect* r : shown) {
        const float w = r->offsetMax.x - r->offsetMin.x;
        r->offsetMin.x = x;
        r->offsetMax.x = x + w;
        x += w + spacing;
    }
}

void ShowWhenAdReady::LateUpdate() {
    if (!target) return;
    Engine* engine = scene().engine();
    const bool ready = engine && engine->ads().isReady(kind, tag) && !engine->ads().overlayShowing();
    if (target->activeSelf() != ready) target->setActive(ready);
}

void RevealAfter::OnEnable() {
    left_ = seconds;
    fresh_ = true;
    if (target) target->setActive(false);
}

void RevealAfter::LateUpdate() {
    if (left_ <= 0) return;
    if (std::exchange(fresh_, false)) return;
    left_ -= Time::unscaledDeltaTime;
    if (left_ <= 0 && target) target->setActive(true);
}

void Shake::start() { left_ = seconds; }

void Shake::LateUpdate() {
    auto* r = gameObject().get<UIRect>();
    if (!r) return;
    // Take back last frame's shift before placing this one.
    r->offsetMin.x -= shift_;
    r->offsetMax.x -= shift_;
    shift_ = 0;
    if (left_ <= 0) return;
    left_ = std::max(0.0f, left_ - Time::unscaledDeltaTime);
    const float done = 1 - left_ / seconds;
    // Three full sine waves under a shrinking amplitude; at the end 1 - done is 0, so the last
    // shift is 0 and the object rests where it began.
    shift_ = amplitude * (1 - done) * portable::sin(done * 6.2831853f * 3);
    r->offsetMin.x += shift_;
    r->offsetMax.x += shift_;
}

void Notice::show(const std::string& message, float forSeconds) {
    if (text) text->text = message;
    if (pill) pill->setActive(true);
    left_ = forSeconds > 0 ? forSeconds : seconds;
}

void Notice::LateUpdate() {
    if (left_ <= 0) return;
    left_ -= Time::unscaledDeltaTime;
    if (left_ <= 0 && pill) pill->setActive(false);
}

void CoinCounter::Start() {
    shown_ = from_ = to_ = value ? value() : 0;
    started_ = true;
    if (text) text->text = std::to_string(shown_);
}

void CoinCounter::LateUpdate() {
    if (!started_) Start();
    const std::int32_t now = value ? value() : 0;
    if (now != to_) {
        // A change in mid-count goes on from the number on screen, so the display does not jump.
        from_ = shown_;
        to_ = now;
        t_ = 0;
    }
    if (shown_ != to_) {
        t_ += Time::unscaledDeltaTime;
        const double f = seconds > 0 ? std::min(1.0, double(t_) / seconds) : 1.0;
        // Fast at first, slow at the end: from 100 to 200, half the time gives 1 - 0.25 = 0.75 and
        // shows 175.
        const double eased = 1 - (1 - f) * (1 - f);
        shown_ = f >= 1 ? to_ : std::int32_t(std::llround(double(from_) + (double(to_) - double(from_)) * eased));
    }
    if (text) text->text = std::to_string(shown_);
}

}  // namespace ui
