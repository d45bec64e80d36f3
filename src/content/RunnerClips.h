// src/content/RunnerClips.h: the runner's 21 clips, and the speed and clip of each state of the
// animation manager.
//
// A clip is written as a few key poses of the whole body; every clip poses every joint (and the
// hips' height), so no clip leaves a part where the last one put it. Clips whose state moves on to
// another when they are nearly done (starts, turns, ends, take-offs) hold their last pose
// (ClampForever) so their progress always passes 0.9 to 0.99 before anything else plays; the
// steady states (run, fly, plane, idle) loop. The roll and the lava hop have no follow-up state of
// their own: after the move they run on, so a runner left in them keeps running.
#pragma once

#include "content/Characters.h"
#include "platform/runtime/Animation.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class AnimationManager;

namespace characters {

// A whole-body pose: the hips' offset from their standing place, and every joint's Euler angles
// (degrees). For limbs, -X swings forward, +X back; for the torso and head +X bows forward; +Z
// turns a hanging right limb out to the right (and a left one in), -Z the left one out.
struct Pose {
    Vector3 lift{0, 0, 0};
    Vector3 size{1, 1, 1};  // the whole body's scale, about the hips (a squash)
    Vector3 hips{0, 0, 0}, torso{0, 0, 0}, head{0, 0, 0};
    Vector3 armL{0, 0, 0}, foreL{0, 0, 0}, handL{0, 0, 0};
    Vector3 armR{0, 0, 0}, foreR{0, 0, 0}, handR{0, 0, 0};
    Vector3 legL{0, 0, 0}, shinL{0, 0, 0}, footL{0, 0, 0};
    Vector3 legR{0, 0, 0}, shinR{0, 0, 0}, footR{0, 0, 0};

    const Vector3& operator[](JointId id) const;
};
// The pose seen in a mirror: left and right swap sides.
Pose mirrored(const Pose& p);

struct PoseKey {
    float time;
    Pose pose;
};

// A clip of a figure whose model root sits at `root` below the object that plays it ("" when it
// is that object): one rotation curve per joint and the hips' position and scale, through the keys.
std::shared_ptr<const AnimationClip> poseClip(const std::string& name, float length, WrapMode wrap,
                                              const std::vector<PoseKey>& keys, const std::string& root,
                                              const std::array<Vector3, kJointCount>& pivots = jointPivots());

// One state's clip and its playback speed, named after the animation manager's field.
struct RunnerClipSet {
    const char* field;     // "runAnimation", ...
    const char* clip;      // the clip's name
    float speedAnimation;  // the state's playback speed (the run state multiplies it by the run speed)
};
inline constexpr int kRunnerClipCount = 21;
const std::array<RunnerClipSet, kRunnerClipCount>& runnerClipSets();
inline constexpr const char* kRunnerDefaultClip = "Run";

// The 21 clips for a model built by buildRunnerModel at `modelPath` below the object that carries
// the clip player (the player object, with the model root "Runner" as its child).
std::vector<std::shared_ptr<const AnimationClip>> runnerClips(const std::string& modelPath = kRunnerRoot);

// Adds the 21 clips to the clip player (default "Run") and gives each of the manager's 21 sets its
// clip and speed from the table.
void useRunnerClips(Animation& player, AnimationManager& manager, const std::string& modelPath = kRunnerRoot);

}  // namespace characters
