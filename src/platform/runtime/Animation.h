// src/platform/runtime/Animation.h: clip animation of named child parts.
//
// A clip holds keyframed position, Euler rotation and scale curves of parts found by name (a path of
// child names below the animated object; "" is the object itself). Normalised time is the clip's time
// over its length and keeps growing while it plays: 2.3 is the third pass of a looping clip; a clamp
// clip holds its last pose; a once clip stops at its end.
//
// The player advances in its own per-frame update by the scaled frame time times each clip's speed,
// then poses the parts of the playing clips. Disabling it (no update) freezes its clips where they are.
#pragma once

#include "platform/runtime/GameObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

enum class WrapMode { Once, Loop, ClampForever };

struct Keyframe {
    float time;
    Vector3 value;
};

struct AnimationCurve {
    enum class Property { Position, Rotation, Scale };  // Rotation: Euler angles in degrees
    std::string path;
    Property property = Property::Position;
    std::vector<Keyframe> keys;  // sorted by time; values between keys are interpolated linearly

    // The value at `t` seconds: the first key's value before it, the last key's after it.
    // An empty curve reads as zero.
    Vector3 evaluate(float t) const;
};

struct AnimationClip {
    std::string name;
    float length = 1;
    WrapMode wrapMode = WrapMode::Loop;
    std::vector<AnimationCurve> curves;
};

class AnimationState {
public:
    std::string name;
    float speed = 1;
    float time = 0;  // seconds into the clip; grows past the length while a looping clip plays
    float length() const { return clip->length; }
    float normalizedTime() const { return clip->length > 0 ? time / clip->length : 0; }
    void setNormalizedTime(float t) { time = t * clip->length; }
    bool playing = false;
    std::shared_ptr<const AnimationClip> clip;

private:
    friend class Animation;
    // The parts the clip's curves move, one per curve, looked up when the clip starts.
    std::vector<Ref<GameObject>> parts_;
    bool partsFound_ = false;
};

// The clip player on an object. Disabling it freezes its clips where they are.
class Animation : public Component {
public:
    Animation() = default;
    explicit Animation(std::vector<std::shared_ptr<const AnimationClip>> clips, std::string defaultClip = {});

    // Adds a clip (replacing one of the same name); its state starts stopped at time 0.
    void addClip(std::shared_ptr<const AnimationClip> clip);
    // The default clip's name (the first clip added unless set).
    std::string defaultClip;

    // The state of a clip by name, or nothing.
    AnimationState* state(const std::string& name);
    AnimationState* operator[](const std::string& name) { return state(name); }

    // An already playing clip continues; otherwise it starts from 0 and every other clip stops.
    // Returns false (and changes nothing) for a clip it does not have.
    bool Play(const std::string& name);
    bool Play();  // the default clip
    // Stopping rewinds: a stopped clip reads time 0. A once clip that reached its end stops there
    // instead, reading normalised time 1 until it is played again.
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;

    // Advances the playing clips by dt seconds (times their speed) and poses the parts.
    void advance(float dt);
    // Poses the parts of the playing clips at their current times.
    void sample();

protected:
    void Update() override;

private:
    void findParts(AnimationState& st);
    void pose(AnimationState& st);

    std::map<std::string, AnimationState> states_;
};
