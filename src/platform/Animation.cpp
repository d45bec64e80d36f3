// Placeholder clip player: replaced by the full implementation.
#include "platform/Animation.h"

#include "platform/Time.h"

// A default name passed in is kept even if no clip bears it; otherwise the first clip added
// becomes the default.
Animation::Animation(std::vector<std::shared_ptr<const AnimationClip>> clips, std::string def) : defaultClip(std::move(def)) {
    for (auto& c : clips) addClip(std::move(c));
}
void Animation::addClip(std::shared_ptr<const AnimationClip> clip) {
    if (defaultClip.empty()) defaultClip = clip->name;
    AnimationState st;
    // The name is copied before the clip pointer is moved away. Adding a second clip of the same
    // name replaces the first one's state, including its time.
    st.name = clip->name;
    st.clip = std::move(clip);
    states_[st.name] = std::move(st);
}
AnimationState* Animation::state(const std::string& name) {
    auto it = states_.find(name);
    return it == states_.end() ? nullptr : &it->second;
}
bool Animation::Play(const std::string& name) {
    auto* s = state(name);
    // An unknown name leaves the current clip running.
    if (!s) return false;
    // Replaying a running clip does not rewind it.
    if (s->playing) return true;
    for (auto& [n, st] : states_) st.playing = false;
    s->playing = true;
    s->time = 0;
    return true;
}
bool Animation::Play() { return Play(defaultClip); }
void Animation::Stop() {
    // Times are kept here, but the next Play starts from 0, so a stopped clip does not resume.
    for (auto& [n, st] : states_) st.playing = false;
}
void Animation::Stop(const std::string& name) {
    if (auto* s = state(name)) s->playing = false;
}
bool Animation::IsPlaying(const std::string& name) const {
    auto it = states_.find(name);
    return it != states_.end() && it->second.playing;
}
bool Animation::isPlaying() const {
    for (auto& [n, st] : states_)
        if (st.playing) return true;
    return false;
}
void Animation::advance(float dt) {
    // Speed scales the step: 0.02 seconds at speed 2 adds 0.04.
    for (auto& [n, st] : states_)
        if (st.playing) st.time += dt * st.speed;
}
void Animation::sample() {}
void Animation::Update() { advance(Time::deltaTime); }
