// src/content/UiBehaviours.h: small behaviours that give the menus' and the run's buttons their
// feedback: rows that close up round a hidden button, buttons shown only while an advert can play,
// a short shake, a notice that fades, and a coin balance that counts to its new value.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/UI.h"
#include "platform/services/AdsService.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// Keeps the shown ones of `members` side by side, centred on `centreX` (canvas units from their
// anchor), `spacing` apart: when a neighbour hides, the others close up round the middle.
class CentredRow : public Behaviour {
public:
    std::vector<Ref<GameObject>> members;
    float centreX = 0;
    float spacing = 24;

protected:
    void LateUpdate() override;
};

// Shows `target` only while an advert of `kind` can play now: the button is never offered when
// its tap could do nothing.
class ShowWhenAdReady : public Behaviour {
public:
    Ref<GameObject> target;
    AdKind kind = AdKind::Video;
    std::string tag = "default";

protected:
    void LateUpdate() override;
};

// Keeps `target` hidden for `seconds` (real time) each time its own object is shown, then shows
// it: a panel's buttons come a moment after what the panel says.
class RevealAfter : public Behaviour {
public:
    Ref<GameObject> target;
    float seconds = 0.5f;

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    float left_ = 0;
    bool fresh_ = false;  // shown this frame: the time counts from the next
};

// Shakes its object sideways for a moment (a refused tap), then puts it back where it was.
class Shake : public Behaviour {
public:
    float seconds = 0.35f;
    float amplitude = 18;  // canvas units
    void start();
    bool shaking() const { return left_ > 0; }

protected:
    void LateUpdate() override;

private:
    float left_ = 0;
    float shift_ = 0;  // the offset now applied
};

// A short notice: `show` puts `pill` up with a text for `seconds` (unscaled time), then hides it.
// The component sits on an object that stays shown.
class Notice : public Behaviour {
public:
    Ref<GameObject> pill;
    Ref<Text> text;
    float seconds = 2.2f;
    // Up for `forSeconds`, or the notice's own time when none is given.
    void show(const std::string& message, float forSeconds = 0);
    bool showing() const { return pill && pill->activeSelf(); }

protected:
    void LateUpdate() override;

private:
    float left_ = 0;
};

// Shows a saved coin balance and, when it changes, counts the shown number to the new value over
// `seconds` (unscaled time). `value` is read every frame.
class CoinCounter : public Behaviour {
public:
    Ref<Text> text;
    std::function<std::int32_t()> value;
    float seconds = 0.6f;
    std::int32_t shown() const { return shown_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    std::int32_t shown_ = 0, from_ = 0, to_ = 0;
    float t_ = 0;
    bool started_ = false;
};

}  // namespace ui
