/*
 * Plays keyframed clips by writing local position, rotation and scale to the object's parts.
 * Update feeds the frame time to advance, which moves each playing clip's clock and hands it to
 * pose; pose maps the clock into the clip, evaluates the curves and sets the parts. Part lookups
 * are cached in each state until Play clears them. States are visited in name order, so if several
 * are playing, the later name wins on a shared property.
 */
#include "platform/runtime/Animation.h"

#include "platform/runtime/Time.h"

#include <cmath>

Vector3 AnimationCurve::evaluate(float t) const {
    if (keys.empty()) return Vector3(0);
    if (!(t > keys.front().time)) return keys.front().value;  // NaN reads as the first key
    for (size_t i = 1; i < keys.size(); ++i) {
        const Keyframe& b = keys[i];
        // Keys at or before t are passed over: with keys at 0, 1, 1 and 2, t = 1 starts from the
        // second key at 1, a sudden jump.
        if (t >= b.time) continue;
        const Keyframe& a = keys[i - 1];
        const float span = b.time - a.time;
        if (!(span > 0)) return b.value;
        return a.value + (b.value - a.value) * ((t - a.time) / span);
    }
    return keys.back().value;
}

Animation::Animation(std::vector<std::shared_ptr<const AnimationClip>> clips, std::string def)
    : defaultClip(std::move(def)) {
    for (auto& c : clips) addClip(std::move(c));
}

void Animation::addClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    if (defaultClip.empty()) defaultClip = clip->name;
    AnimationState st;
    st.name = clip->name;
    st.clip = std::move(clip);
    // Replacing an entry also resets its speed, time and playing flag.
    states_[st.name] = std::move(st);
}

AnimationState* Animation::state(const std::string& name) {
    auto it = states_.find(name);
    return it == states_.end() ? nullptr : &it->second;
}

bool Animation::Play(const std::string& name) {
    AnimationState* s = state(name);
    if (!s) return false;
    if (s->playing) return true;
    Stop();
    s->playing = true;
    s->time = 0;
    s->partsFound_ = false;  // parts may have changed since it last played
    return true;
}

bool Animation::Play() { return Play(defaultClip); }

// Parts keep their last pose; only the clocks rewind.
void Animation::Stop() {
    for (auto& [n, st] : states_) {
        st.playing = false;
        st.time = 0;
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = state(name)) {
        s->playing = false;
        s->time = 0;
    }
}

bool Animation::IsPlaying(const std::string& name) const {
    auto it = states_.find(name);
    return it != states_.end() && it->second.playing;
}

bool Animation::isPlaying() const {
    for (const auto& [n, st] : states_)
        if (st.playing) return true;
    return false;
}

void Animation::advance(float dt) {
    for (auto& [n, st] : states_) {
        if (!st.playing) continue;
        st.time += dt * st.speed;
        if (st.clip->wrapMode != WrapMode::Once) {
            pose(st);
            continue;
        }
        // A once clip shows its end pose and stops there (its start, when played backwards).
        const float len = std::max(st.clip->length, 0.0f);
        // The negated tests make a NaN time count as ended. At length 2, a time of 2.1 is set back
        // to 2, posed, then stopped.
        const bool ended = st.speed >= 0 ? !(st.time < len) : !(st.time > 0);
        if (ended) st.time = st.speed >= 0 ? len : 0;
        pose(st);
        if (ended) st.playing = false;
    }
}

void Animation::sample() {
    for (auto& [n, st] : states_)
        if (st.playing) pose(st);
}

void Animation::Update() { advance(Time::deltaTime); }

void Animation::findParts(AnimationState& st) {
    st.parts_.clear();
    st.parts_.reserve(st.clip->curves.size());
    // A part that is not found still takes a slot, because pose pairs parts with curves by index.
    for (const auto& curve : st.clip->curves)
        st.parts_.emplace_back(curve.path.empty() ? &gameObject() : gameObject().find(curve.path));
    st.partsFound_ = true;
}

void Animation::pose(AnimationState& st) {
    if (!st.partsFound_) findParts(st);
    const AnimationClip& clip = *st.clip;
    const float len = clip.length;
    float t = st.time;
    if (!(len > 0)) {
        t = 0;
    } else if (clip.wrapMode == WrapMode::Loop) {
        // fmod keeps the sign, so at length 2 a time of -0.5 becomes 1.5. Only the local copy
        // wraps; st.time runs on.
        t = std::fmod(t, len);
        if (t < 0) t += len;
    } else {
        t = std::clamp(t, 0.0f, len);
    }
    if (!std::isfinite(t)) t = 0;
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        GameObject* part = st.parts_[i].get();
        if (!part) continue;
        const AnimationCurve& curve = clip.curves[i];
        // An empty curve evaluates to zero, which would collapse a scale.
        if (curve.keys.empty()) continue;
        const Vector3 v = curve.evaluate(t);
        switch (curve.property) {
        case AnimationCurve::Property::Position: part->setLocalPosition(v); break;
        case AnimationCurve::Property::Rotation: part->setLocalEulerAngles(v); break;
        case AnimationCurve::Property::Scale: part->setLocalScale(v); break;
        }
    }
}
