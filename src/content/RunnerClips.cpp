/*
 * Builds the runner's animation clips from key poses written as joint angles in degrees, and hands
 * them to the animation player and the animation manager. Small pose builders give whole-body
 * poses, the key functions place these in time, and poseClip turns each list of keys into one
 * curve per joint plus the place and size of the hips. Clips that follow one another meet on
 * shared poses: the moves out of the run open on runContact, the flight clips on flying and the
 * plane clips on seated, so a change to one of these builders changes the joins of several clips.
 * useRunnerClips is the last step, tying clips to the manager's fields by name, so the names in
 * its tables must agree.
 */
#include "content/RunnerClips.h"

#include "platform/core/PortableMath.h"
#include "run/AnimationManager.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace characters {

// Lets poseClip walk the joints by number. The right foot is the default case, so an id outside
// the listed joints also reads the right foot instead of failing.
const Vector3& Pose::operator[](JointId id) const {
    switch (id) {
    case Hips: return hips;
    case Torso: return torso;
    case Head: return head;
    case ArmL: return armL;
    case ForearmL: return foreL;
    case HandL: return handL;
    case ArmR: return armR;
    case ForearmR: return foreR;
    case HandR: return handR;
    case LegL: return legL;
    case ShinL: return shinL;
    case FootL: return footL;
    case LegR: return legR;
    case ShinR: return shinR;
    default: return footR;
    }
}

// Reflects the pose in the body's middle plane: left and right limbs trade places, sideways lift
// changes sign, and so do the turns about y and z, while the x turn (bending forwards or back)
// stays. For example, a right arm of {50, 0, 8} becomes a left arm of {50, 0, -8}. Mirroring twice
// gives the first pose back.
Pose mirrored(const Pose& p) {
    auto flip = [](Vector3 v) { return Vector3(v.x, -v.y, -v.z); };
    Pose m;
    m.lift = {-p.lift.x, p.lift.y, p.lift.z};
    m.size = p.size;
    m.hips = flip(p.hips);
    m.torso = flip(p.torso);
    m.head = flip(p.head);
    m.armL = flip(p.armR), m.foreL = flip(p.foreR), m.handL = flip(p.handR);
    m.armR = flip(p.armL), m.foreR = flip(p.foreL), m.handR = flip(p.handL);
    m.legL = flip(p.legR), m.shinL = flip(p.shinR), m.footL = flip(p.footR);
    m.legR = flip(p.legL), m.shinR = flip(p.shinL), m.footR = flip(p.footL);
    return m;
}

// Each key pose puts one key into every curve, so all curves of a clip share the same times. The
// keys must come in rising time, and `length` should match the last of them, as runnerClips
// arranges. With no keys the curves are still made, but empty.
std::shared_ptr<const AnimationClip> poseClip(const std::string& name, float length, WrapMode wrap,
                                              const std::vector<PoseKey>& keys, const std::string& root,
                                              const std::array<Vector3, kJointCount>& pivots) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->wrapMode = wrap;
    // An empty root must not leave a leading slash on the joint paths.
    const std::string prefix = root.empty() ? std::string() : root + "/";
    // The pose holds only an offset, while the curve holds the place itself, so the hips' pivot is
    // added to each lift. rolling() counts on this sum.
    AnimationCurve hipsAt{prefix + jointPaths()[Hips], AnimationCurve::Property::Position, {}};
    for (const PoseKey& k : keys) hipsAt.keys.push_back({k.time, pivots[Hips] + k.pose.lift});
    clip->curves.push_back(std::move(hipsAt));
    // Size is keyed on the hips alone; the other joints get turns only.
    AnimationCurve hipsSize{prefix + jointPaths()[Hips], AnimationCurve::Property::Scale, {}};
    for (const PoseKey& k : keys) hipsSize.keys.push_back({k.time, k.pose.size});
    clip->curves.push_back(std::move(hipsSize));
    for (int j = 0; j < kJointCount; ++j) {
        // The cast relies on joint ids running from 0 to kJointCount - 1 in the order of
        // jointPaths().
        AnimationCurve turn{prefix + jointPaths()[size_t(j)], AnimationCurve::Property::Rotation, {}};
        for (const PoseKey& k : keys) turn.keys.push_back({k.time, k.pose[JointId(j)]});
        clip->curves.push_back(std::move(turn));
    }
    return clip;
}

namespace {

// ---- key poses ----

Pose stand() {
    // The rest pose that the idle, waving and cheering clips start from and return to. It is its
    // own mirror image. The shin's 3 degrees and the foot's -3 cancel, so a slight bend of the
    // knee leaves the sole level.
    Pose p;
    p.torso = {2, 0, 0};
    p.head = {-2, 0, 0};
    p.armL = {4, 0, -6}, p.foreL = {-12, 0, 0};
    p.armR = {4, 0, 6}, p.foreR = {-12, 0, 0};
    p.legL = {0, 0, -2}, p.shinL = {3, 0, 0}, p.footL = {-3, 0, 0};
    p.legR = {0, 0, 2}, p.shinR = {3, 0, 0}, p.footR = {-3, 0, 0};
    return p;
}

// The run's four poses of a stride with the right foot leading: contact, down, push, flight.
Pose runContact() {
    // Signs used throughout: a negative x turn swings an arm or a leg forwards, a positive one
    // swings it back, and a positive x on a shin folds the knee. Here the right leg leads at -30
    // and the left arm swings with it at -55.
    Pose p;
    p.lift = {0, -0.06f, 0};
    p.hips = {0, -8, 0};
    p.torso = {14, 10, 0};
    p.head = {-10, -2, 0};
    p.armL = {-55, 0, -8}, p.foreL = {-75, 0, 0}, p.handL = {-10, 0, 0};
    p.armR = {50, 0, 8}, p.foreR = {-40, 0, 0}, p.handR = {10, 0, 0};
    p.legR = {-30, 0, 0}, p.shinR = {12, 0, 0}, p.footR = {-12, 0, 0};
    p.legL = {28, 0, 0}, p.shinL = {78, 0, 0}, p.footL = {28, 0, 0};
    return p;
}
Pose runDown() {
    // The right leg takes the weight: its knee gives from 12 to 38 degrees while the left shin
    // folds to 115 to pass under the body.
    Pose p;
    p.lift = {0, -0.01f, 0};
    p.hips = {0, -3, 0};
    p.torso = {16, 4, 0};
    p.head = {-12, -1, 0};
    p.armL = {-20, 0, -8}, p.foreL = {-85, 0, 0};
    p.armR = {15, 0, 8}, p.foreR = {-60, 0, 0};
    p.legR = {-12, 0, 0}, p.shinR = {38, 0, 0};
    p.legL = {-8, 0, 0}, p.shinL = {115, 0, 0}, p.footL = {35, 0, 0};
    return p;
}
Pose runPush() {
    // The right leg is now behind at 28 degrees and the left knee drives forward. This is the
    // highest point of the stride, at a lift of 0.05.
    Pose p;
    p.lift = {0, 0.05f, 0};
    p.hips = {0, 5, 0};
    p.torso = {14, -6, 0};
    p.head = {-10, 1, 0};
    p.armL = {25, 0, -8}, p.foreL = {-45, 0, 0};
    p.armR = {-35, 0, 8}, p.foreR = {-80, 0, 0};
    p.legR = {28, 0, 0}, p.shinR = {14, 0, 0}, p.footR = {30, 0, 0};
    p.legL = {-58, 0, 0}, p.shinL = {85, 0, 0}, p.footL = {5, 0, 0};
    return p;
}
Pose runFlight() {
    // Leads into the mirrored contact. The hips' y turn goes -8, -3, 5, 8 over the four poses, and
    // the mirrored contact also has 8, so the halves join without a twitch; the torso turns the
    // other way, from 10 to -10.
    Pose p;
    p.lift = {0, 0.035f, 0};
    p.hips = {0, 8, 0};
    p.torso = {13, -10, 0};
    p.head = {-9, 2, 0};
    p.armL = {45, 0, -8}, p.foreL = {-40, 0, 0};
    p.armR = {-52, 0, 8}, p.foreR = {-75, 0, 0};
    p.legR = {38, 0, 0}, p.shinR = {62, 0, 0}, p.footR = {30, 0, 0};
    p.legL = {-55, 0, 0}, p.shinL = {40, 0, 0}, p.footL = {-8, 0, 0};
    return p;
}

// A pose with the whole body turned a full circle forwards (after a roll or a flip), so that the
// keys after it do not spin back.
Pose turnedOver(Pose p) {
    // Angles between keys run through the plain numbers. The roll's last ball is at 356 degrees
    // and the crouch after it at 12; as 372 it is 16 degrees further on, whereas 12 would unwind
    // 344 degrees backwards.
    p.hips.x += 360;
    return p;
}

// `cycles` strides of the run from `start`, each `cycle` seconds long.
void addRun(std::vector<PoseKey>& keys, float start, int cycles, float cycle, bool over = false) {
    // Keys are appended, so the last key already in the list must lie before `start`. Each cycle
    // is eight keys, an eighth of a cycle apart: with start 0.55 and cycle 0.7 the right foot
    // lands at 0.55 and the left at 0.9. `over` is for runs that follow a full forward turn.
    const Pose stride[4] = {runContact(), runDown(), runPush(), runFlight()};
    for (int c = 0; c < cycles; ++c)
        for (int half = 0; half < 2; ++half)
            for (int k = 0; k < 4; ++k) {
                // The second half of a cycle is the same four poses with the left foot leading.
                const Pose p = half == 0 ? stride[k] : mirrored(stride[k]);
                keys.push_back(
                    {start + cycle * (float(c) + float(half) * 0.5f + float(k) * 0.125f), over ? turnedOver(p) : p});
            }
    // A closing contact pose ends the last cycle where the first began. It lets the run loop
    // without a seam and makes the clip exactly `cycles` cycles long.
    keys.push_back({start + cycle * float(cycles), over ? turnedOver(runContact()) : runContact()});
}

// Landing-ready in the air: legs reaching down, arms out for balance.
Pose landingReady() {
    // The legs are uneven on purpose of the pose, -48 against -22, so one foot reaches ahead of
    // the other. The lava hop and the end of the jump start from a copy and change the limbs they
    // need.
    Pose p;
    p.lift = {0, 0.02f, 0};
    p.hips = {0, -4, 0};
    p.torso = {14, 4, 0};
    p.head = {-10, 0, 0};
    p.armL = {-45, 0, -55}, p.foreL = {-35, 0, 0};
    p.armR = {-30, 0, 55}, p.foreR = {-40, 0, 0};
    p.legL = {-48, 0, 0}, p.shinL = {55, 0, 0}, p.footL = {-8, 0, 0};
    p.legR = {-22, 0, 0}, p.shinR = {50, 0, 0}, p.footR = {10, 0, 0};
    return p;
}

// A crouch before a take-off.
Pose crouch(float depth) {
    // `depth` only lowers the hips; the bend of the legs is the same for every depth. The callers
    // stay between 0.1 and 0.2, and a much larger value would sink the feet without folding the
    // knees further.
    Pose p;
    p.lift = {0, -depth, 0};
    p.hips = {12, 0, 0};
    p.torso = {18, 0, 0};
    p.head = {-12, 0, 0};
    p.armL = {40, 0, -12}, p.foreL = {-35, 0, 0};
    p.armR = {40, 0, 12}, p.foreR = {-35, 0, 0};
    p.legL = {-45, 0, -3}, p.shinL = {80, 0, 0}, p.footL = {-35, 0, 0};
    p.legR = {-40, 0, 3}, p.shinR = {75, 0, 0}, p.footR = {-35, 0, 0};
    return p;
}

// Knees tucked up in the air, arms up.
Pose tuck() {
    // JumpStart2 ends on this pose and JumpLoop begins with it, so the two join without a jump.
    Pose p;
    p.lift = {0, 0.08f, 0};
    p.hips = {-5, 0, 0};
    p.torso = {12, 0, 0};
    p.head = {-10, 0, 0};
    p.armL = {-165, 0, -20}, p.foreL = {-20, 0, 0};
    p.armR = {-160, 0, 20}, p.foreR = {-20, 0, 0};
    p.legR = {-35, 0, 0}, p.shinR = {100, 0, 0}, p.footR = {35, 0, 0};
    p.legL = {-80, 0, 0}, p.shinL = {95, 0, 0}, p.footL = {20, 0, 0};
    return p;
}

// A hurdler's leap: the left leg straight ahead, the right folded behind.
Pose leap(float reach) {
    // `reach` stretches the split: going from 0 to 5 takes the front leg from -88 to -93, its shin
    // from 20 to 10 and the rear leg from 40 to 45. Above 10 the front shin's angle turns negative
    // and the knee would bend the wrong way.
    Pose p;
    p.lift = {0, 0.06f, 0};
    p.hips = {0, -10, 0};
    p.torso = {15, 8, 0};
    p.head = {-12, 0, 0};
    p.armR = {-150 - reach, 0, 25}, p.foreR = {-15, 0, 0};
    p.armL = {55 + reach, 0, -25}, p.foreL = {-25, 0, 0};
    p.legL = {-88 - reach, 0, 0}, p.shinL = {20 - reach * 2, 0, 0}, p.footL = {-15, 0, 0};
    p.legR = {40 + reach, 0, 0}, p.shinR = {100 - reach, 0, 0}, p.footR = {30, 0, 0};
    return p;
}

// Gives a variant of a shared pose that differs only in height, for the middle of a loop.
Pose withLift(Pose p, Vector3 lift) {
    p.lift = lift;
    return p;
}

// Cruising under the jet pack: leaning into the flight, arms back, legs trailing.
Pose flying() {
    // The head's -30 offsets the forward lean of hips and torso (38 - 6 - 30 = 2), so the face
    // stays pointed ahead.
    Pose p;
    p.hips = {38, 0, 0};
    p.torso = {-6, 0, 0};
    p.head = {-30, 0, 0};
    p.armL = {38, 0, -22}, p.foreL = {-15, 0, 0};
    p.armR = {38, 0, 22}, p.foreR = {-15, 0, 0};
    p.legL = {12, 0, -3}, p.shinL = {30, 0, 0}, p.footL = {45, 0, 0};
    p.legR = {8, 0, 3}, p.shinR = {38, 0, 0}, p.footR = {45, 0, 0};
    return p;
}

// Seated astride the plane, hands on the grips.
Pose seated() {
    // First and last pose of the plane's loop and of its side banks, and the last of the climb
    // aboard.
    Pose p;
    p.lift = {0, -0.04f, 0};
    p.hips = {-4, 0, 0};
    p.torso = {8, 0, 0};
    p.head = {-6, 0, 0};
    p.armL = {-50, 0, -6}, p.foreL = {-45, 0, 0};
    p.armR = {-50, 0, 6}, p.foreR = {-45, 0, 0};
    p.legL = {-82, 0, -6}, p.shinL = {78, 0, 0}, p.footL = {10, 0, 0};
    p.legR = {-82, 0, 6}, p.shinR = {78, 0, 0}, p.footR = {10, 0, 0};
    return p;
}

// ---- clips ----

constexpr WrapMode Loop = WrapMode::Loop;
// A held clip keeps its last key's pose once it is over, so that pose must look right for as long
// as the state lasts.
constexpr WrapMode Hold = WrapMode::ClampForever;

// The roll and the lava hop run on after their move: the runner keeps striding until the next
// state, at the cadence of the run at its starting speed.
constexpr float kRunOnCycle = 0.7f;
// Twelve cycles of 0.7 s make 8.4 s of running. The roll therefore lasts 0.55 + 8.4 = 8.95 s and
// the lava hop 9 s; after that the runner would freeze in the contact pose.
constexpr int kRunOnCycles = 12;

// One whole cycle, a step with each foot, in exactly one second, so the playing speed equals
// cycles per second.
std::vector<PoseKey> runKeys() {
    std::vector<PoseKey> k;
    addRun(k, 0, 1, 1);
    return k;
}

// The poses are written for the left turn and mirrored for the right. Both begin and end on the
// unmirrored contact pose, the one the run loop starts with.
std::vector<PoseKey> turnKeys(bool left) {
    Pose lean;
    lean.lift = {0, 0.03f, 0};
    lean.hips = {0, -22, 14};
    lean.torso = {12, -6, 6};
    lean.head = {-8, 12, -8};
    lean.legR = {20, 0, 12}, lean.shinR = {40, 0, 0}, lean.footR = {30, 0, 0};
    lean.legL = {-45, 0, -6}, lean.shinL = {55, 0, 0};
    lean.armL = {40, 0, -35}, lean.foreL = {-50, 0, 0};
    lean.armR = {-50, 0, 25}, lean.foreR = {-70, 0, 0};
    // About half the lean's twist and bank (hips -10 and 7 after -22 and 14), to ease the body
    // back upright by 0.3 s.
    Pose settle;
    settle.lift = {0, -0.02f, 0};
    settle.hips = {0, -10, 7};
    settle.torso = {13, 2, 3};
    settle.head = {-9, 4, -4};
    settle.legR = {-10, 0, 4}, settle.shinR = {60, 0, 0};
    settle.legL = {-20, 0, -3}, settle.shinL = {35, 0, 0};
    settle.armL = {-15, 0, -20}, settle.foreL = {-70, 0, 0};
    settle.armR = {10, 0, 15}, settle.foreR = {-55, 0, 0};
    if (!left) {
        lean = mirrored(lean);
        settle = mirrored(settle);
    }
    return {{0, runContact()}, {0.1f, lean}, {0.2f, settle}, {0.3f, runContact()}};
}

// Curled up as tight as the body goes, for rolling along the ground.
Pose tightBall() {
    // Hips, lift and size are left alone here, because rolling() sets all three.
    Pose p;
    p.torso = {85, 0, 0};
    p.head = {70, 0, 0};
    p.armL = {-110, 0, -10}, p.foreL = {-110, 0, 0};
    p.armR = {-110, 0, 10}, p.foreR = {-110, 0, 0};
    p.legL = p.legR = {-150, 0, 0};
    p.shinL = p.shinR = {155, 0, 0};
    p.footL = p.footR = {35, 0, 0};
    return p;
}

// The tight ball turned forwards by `spin` degrees about its own middle, which stays `height` over
// the ground, the body squashed to `squash` (so that it passes under a low gate). The ball's middle
// lies kBallMiddle ahead of the hips when they are upright.
constexpr float kBallMiddle = 0.316f;
// Turning the hips alone would swing the ball around them, so the lift moves the hips around the
// ball's middle instead. With squash 0.7 the middle is 0.221 from the hips: at spin 0 they are
// that far behind it, at 90 degrees that far above it.
Pose rolling(float spin, float squash, float height) {
    Pose p = tightBall();
    p.hips = {spin, 0, 0};
    p.size = Vector3(squash);
    // The distance shrinks with the squash because the body is scaled about the hips.
    const float a = glm::radians(spin), c = kBallMiddle * squash;
    const Vector3 turned(0, -c * portable::sin(a), c * portable::cos(a));  // the middle as the hips see it, turned
    // The hips' own place is subtracted because poseClip adds it again. The result is right only
    // while the pivots given there hold the same point for the hips.
    p.lift = Vector3(0, height, 0) - turned - runnerJoints()[Hips].at;
    return p;
}

// Reached from the second ball key on; the first, at 0.85 and 0.5, is a step on the way down.
constexpr float kRollSquash = 0.7f, kRollHeight = 0.3f;

std::vector<PoseKey> rollKeys() {
    std::vector<PoseKey> k = {{0, runContact()}, {0.06f, rolling(20, 0.85f, 0.5f)}};
    // Seven keys 0.05 s apart, each 48 degrees further: 68 degrees at 0.11 s up to 356 at 0.41 s.
    // Small steps matter, since the lift follows a circle and is only keyed at these points.
    for (int i = 1; i <= 7; ++i)
        k.push_back({0.06f + 0.05f * float(i), rolling(20 + 48 * float(i), kRollSquash, kRollHeight)});
    // Up out of the ball onto the feet, and on into the run.
    Pose rise = turnedOver(crouch(0.2f));
    // Growing back starts here, from 0.7 to 0.9, so the body does not swell all at once when the
    // run sets in.
    rise.size = Vector3(0.9f);
    k.push_back({0.48f, rise});
    // The whole run-on stays a full turn ahead; without that the hips would spin back from 372
    // degrees between the rise and the first stride.
    addRun(k, 0.55f, kRunOnCycles, kRunOnCycle, true);
    return k;
}

std::vector<PoseKey> lavaKeys() {
    // Two hops in the air with the legs trading places: the left thigh goes from -75 to -35 while
    // the right goes from -40 to -80. What the second pose does not set, such as torso and feet,
    // carries over from the first.
    Pose hop1;
    hop1.lift = {0, 0.38f, 0};
    hop1.hips = {-8, 0, 0};
    hop1.torso = {-10, 0, 0};
    hop1.head = {-20, 0, 0};
    hop1.legL = {-75, 0, 0}, hop1.shinL = {105, 0, 0}, hop1.footL = {30, 0, 0};
    hop1.legR = {-40, 0, 0}, hop1.shinR = {120, 0, 0}, hop1.footR = {40, 0, 0};
    hop1.armL = {-150, 0, -45}, hop1.foreL = {-30, 0, 0};
    hop1.armR = {-110, 0, 50}, hop1.foreR = {-20, 0, 0};
    Pose hop2 = hop1;
    hop2.lift = {0, 0.3f, 0};
    hop2.head = {-15, 0, 8};
    hop2.legL = {-35, 0, 0}, hop2.shinL = {120, 0, 0};
    hop2.legR = {-80, 0, 0}, hop2.shinR = {95, 0, 0};
    hop2.armL = {-110, 0, -55};
    hop2.armR = {-160, 0, 40};
    Pose land = landingReady();
    land.lift = {0, -0.06f, 0};
    land.legL = {-20, 0, 0}, land.shinL = {45, 0, 0};
    land.legR = {-25, 0, 0}, land.shinR = {50, 0, 0};
    std::vector<PoseKey> k = {{0, runContact()}, {0.08f, crouch(0.1f)}, {0.22f, hop1}, {0.36f, hop2}, {0.5f, land}};
    // No full turn was made here, so the run goes on with its plain angles.
    addRun(k, 0.6f, kRunOnCycles, kRunOnCycle);
    return k;
}

std::vector<PoseKey> jumpStart2Keys() {
    // Pushing off the right foot with the left knee up and both arms thrown overhead.
    Pose push;
    push.lift = {0, 0.05f, 0};
    push.torso = {5, 0, 0};
    push.head = {-8, 0, 0};
    push.legR = {15, 0, 0}, push.shinR = {15, 0, 0}, push.footR = {45, 0, 0};
    push.legL = {-75, 0, 0}, push.shinL = {85, 0, 0}, push.footL = {10, 0, 0};
    push.armL = {-150, 0, -12}, push.foreL = {-25, 0, 0};
    push.armR = {-140, 0, 12}, push.foreR = {-30, 0, 0};
    return {{0, runContact()}, {0.06f, crouch(0.1f)}, {0.15f, push}, {0.3f, tuck()}};
}

std::vector<PoseKey> jumpStartKeys() {
    // With the boots: a spring, a tucked somersault, and out into a leap.
    Pose launch;
    // Both legs nearly straight with the toes pointed, the moment between the crouch and the curl.
    launch.lift = {0, 0.06f, 0};
    launch.torso = {5, 0, 0};
    launch.head = {-10, 0, 0};
    launch.legL = {10, 0, 0}, launch.shinL = {10, 0, 0}, launch.footL = {40, 0, 0};
    launch.legR = {5, 0, 0}, launch.shinR = {10, 0, 0}, launch.footR = {40, 0, 0};
    launch.armL = {-170, 0, -15};
    launch.armR = {-170, 0, 15};
    std::vector<PoseKey> k = {{0, runContact()}, {0.05f, crouch(0.1f)}, {0.12f, launch}};
    // The somersault turns about the curled body's middle.
    for (int i = 0; i < 6; ++i) k.push_back({0.17f + 0.048f * float(i), rolling(40 + 58 * float(i), 1, 1.0f)});
    // The six ball keys run from 40 degrees at 0.17 s to 330 at 0.41 s, at full size with the
    // middle 1.0 above the ground. The leap, counted as 360, finishes the last 30 degrees
    // forwards.
    k.push_back({0.45f, turnedOver(leap(0))});
    return k;
}

std::vector<PoseKey> flyUpKeys() {
    // The body rises upright first and tips over later: the hips' lean goes -5, 20, 38. The last
    // key is flying(), where the looped flight clip begins.
    Pose launch;
    launch.lift = {0, 0.05f, 0};
    launch.hips = {-5, 0, 0};
    launch.head = {-18, 0, 0};
    launch.legL = {5, 0, 3}, launch.shinL = {12, 0, 0}, launch.footL = {45, 0, 0};
    launch.legR = {5, 0, -3}, launch.shinR = {12, 0, 0}, launch.footR = {45, 0, 0};
    launch.armL = {15, 0, -30}, launch.foreL = {-15, 0, 0};
    launch.armR = {15, 0, 30}, launch.foreR = {-15, 0, 0};
    Pose tilt = launch;
    tilt.hips = {20, 0, 0};
    tilt.torso = {-2, 0, 0};
    tilt.head = {-24, 0, 0};
    // Only x is set, so the legs keep the small sideways turns of the launch.
    tilt.legL.x = tilt.legR.x = 10;
    tilt.shinL.x = tilt.shinR.x = 25;
    tilt.armL = {30, 0, -25};
    tilt.armR = {30, 0, 25};
    return {{0, runContact()}, {0.15f, crouch(0.12f)}, {0.4f, launch}, {0.7f, tilt}, {1.0f, flying()}};
}

std::vector<PoseKey> flyKeys() {
    // The two kicks are mirror images written out by hand, so a change to one needs the matching
    // change to the other. Between them the body sinks slightly below the cruising pose.
    Pose kickL = flying(), kickR = flying();
    kickL.lift = kickR.lift = {0, 0.05f, 0};
    kickL.legL = {22, 0, -3}, kickL.shinL = {25, 0, 0}, kickL.legR = {0, 0, 3}, kickL.shinR = {45, 0, 0};
    kickL.armL = {34, 0, -26}, kickL.armR = {40, 0, 18}, kickL.head = {-29, 4, 0};
    kickR.legL = {0, 0, -3}, kickR.shinL = {45, 0, 0}, kickR.legR = {22, 0, 3}, kickR.shinR = {25, 0, 0};
    kickR.armL = {40, 0, -18}, kickR.armR = {34, 0, 26}, kickR.head = {-29, -4, 0};
    return {{0, flying()}, {0.4f, kickL}, {0.8f, withLift(flying(), {0, -0.01f, 0})}, {1.2f, kickR}, {1.6f, flying()}};
}

std::vector<PoseKey> flySideKeys(bool left) {
    // Written for the left. The head tilts against the bank, -12 against the hips' 30, so it stays
    // nearer level than the body.
    Pose bank = flying();
    bank.hips = {36, -14, 30};
    bank.torso = {-6, 0, 4};
    bank.head = {-28, 10, -12};
    bank.armL = {50, 0, -10};
    bank.armR = {20, 0, 45};
    return {{0, flying()}, {0.16f, left ? bank : mirrored(bank)}, {0.45f, flying()}};
}

std::vector<PoseKey> planeUpKeys() {
    // The knees come up together to clear the seat.
    Pose hop = tuck();
    hop.lift = {0, 0.3f, 0};
    hop.legL = hop.legR = {-90, 0, 0};
    hop.shinL = hop.shinR = {100, 0, 0};
    hop.armL = {-140, 0, -30};
    hop.armR = {-140, 0, 30};
    // Leans back 10 degrees further than the seated pose and then settles into it, which is also
    // where the plane's loop starts.
    Pose climb = seated();
    climb.hips = {-14, 0, 0};
    climb.lift = {0, -0.02f, 0};
    return {{0, runContact()}, {0.18f, crouch(0.12f)}, {0.42f, hop}, {0.68f, climb}, {1.0f, seated()}};
}

std::vector<PoseKey> planeKeys() {
    // The sway to one side and its mirror image; keep the two matched. The head turns along with
    // each.
    Pose a = seated(), b = seated();
    a.hips = {-4, 0, 3}, a.lift = {0, -0.01f, 0}, a.head = {-6, 8, 0};
    b.hips = {-4, 0, -3}, b.lift = {0, -0.01f, 0}, b.head = {-6, -8, 0};
    return {{0, seated()}, {0.5f, a}, {1.0f, withLift(seated(), {0, -0.05f, 0})}, {1.5f, b}, {2.0f, seated()}};
}

std::vector<PoseKey> planeSideKeys(bool left) {
    // Torso and head lean against the bank: 28 - 6 - 14 leaves the head only 8 degrees off level.
    // The arms move unevenly, one pulling in and one reaching out, as if steering.
    Pose bank = seated();
    bank.hips = {-4, -10, 28};
    bank.torso = {8, 0, -6};
    bank.head = {-6, 8, -14};
    bank.armL = {-40, 0, -10}, bank.foreL = {-60, 0, 0};
    bank.armR = {-60, 0, 10}, bank.foreR = {-35, 0, 0};
    return {{0, seated()}, {0.18f, left ? bank : mirrored(bank)}, {0.5f, seated()}};
}

std::vector<PoseKey> dieKeys() {
    // The body is thrown back along negative z, and each later pose goes further: -0.05, -0.14,
    // -0.2.
    Pose hit;
    hit.lift = {0, 0.02f, -0.05f};
    hit.hips = {-12, 0, 0};
    hit.torso = {-22, 0, 0};
    hit.head = {-28, 0, 0};
    hit.armL = {-110, 0, -35}, hit.foreL = {-25, 0, 0};
    hit.armR = {-100, 0, 40}, hit.foreR = {-30, 0, 0};
    hit.legR = {-30, 0, 0}, hit.shinR = {15, 0, 0}, hit.footR = {-15, 0, 0};
    hit.legL = {15, 0, 0}, hit.shinL = {35, 0, 0}, hit.footL = {10, 0, 0};
    Pose stagger;
    stagger.lift = {0, -0.1f, -0.14f};
    stagger.hips = {-18, 0, 5};
    stagger.torso = {-15, 0, -4};
    stagger.head = {-20, 10, 0};
    stagger.armL = {-160, 0, -55}, stagger.foreL = {-20, 0, 0};
    stagger.armR = {-40, 0, 65}, stagger.foreR = {-35, 0, 0};
    stagger.legR = {-50, 0, 0}, stagger.shinR = {40, 0, 0}, stagger.footR = {-10, 0, 0};
    stagger.legL = {10, 0, 0}, stagger.shinL = {70, 0, 0}, stagger.footL = {20, 0, 0};
    // Sat down hard, leaning back on the hands, dazed.
    Pose sat;
    sat.lift = {0, -0.75f, -0.2f};
    sat.hips = {-22, 0, 0};
    sat.torso = {-12, 0, 0};
    sat.head = {12, 0, 0};
    sat.armL = {38, 0, -38}, sat.foreL = {-12, 0, 0};
    sat.armR = {38, 0, 38}, sat.foreR = {-12, 0, 0};
    // Knees up, feet flat on the road.
    sat.legL = {-98, 8, -12}, sat.shinL = {66, 0, 0}, sat.footL = {50, 0, 0};
    // Hips, leg, shin and foot add up to -6 degrees on this side and -4 on the left, which is what
    // keeps the soles nearly flat. Changing one of these angles means balancing it with another.
    sat.legR = {-92, -8, 12}, sat.shinR = {58, 0, 0}, sat.footR = {50, 0, 0};
    std::vector<PoseKey> k = {{0, runContact()}, {0.12f, hit}, {0.28f, stagger}, {0.46f, sat}};
    // A rebound of 0.06 a tenth of a second after sitting down, gone again by 0.66 s.
    Pose bounce = sat;
    bounce.lift = {0, -0.69f, -0.21f};
    bounce.head = {5, 0, 0};
    k.push_back({0.56f, bounce});
    Pose down = sat;
    down.lift = {0, -0.75f, -0.22f};
    down.head = {15, 0, 8};
    k.push_back({0.66f, down});
    // The head wobbles while the stars go round.
    for (int i = 0; i < 8; ++i) {
        Pose w = down;
        // The sway changes side every 0.4 s, from 0.9 s to 3.7 s, with the torso following the
        // head by a few degrees.
        const float s = i % 2 == 0 ? 1.0f : -1.0f;
        w.head = {9, 22 * s, 12 * s};
        w.torso = {-12, 0, 4 * s};
        k.push_back({0.9f + 0.4f * float(i), w});
    }
    // The head comes back to the middle, and this pose is held for as long as the runner stays
    // down.
    Pose still = down;
    still.head = {8, 0, 0};
    k.push_back({4.0f, still});
    return k;
}

std::vector<PoseKey> idleKeys() {
    // The chest moves twice in the three seconds (2, 4, 2, 4, 2 degrees) while the head turns to
    // one side and then the other, so the two breaths do not look alike.
    Pose breathe = stand(), lookL = stand(), lookR = stand();
    breathe.torso = {2, 0, 0};
    lookL.torso = lookR.torso = {4, 0, 0};
    lookL.lift = lookR.lift = {0, -0.008f, 0};
    lookL.head = {-2, 6, 0}, lookR.head = {-2, -6, 0};
    lookL.armL.z = lookR.armL.z = -8;
    lookL.armR.z = lookR.armR.z = 8;
    return {{0, stand()}, {0.75f, lookL}, {1.5f, breathe}, {2.25f, lookR}, {3.0f, stand()}};
}

std::vector<PoseKey> idle2Keys() {
    // A wave hello with the right hand.
    std::vector<PoseKey> k = {{0, stand()}};
    // Only the forearm moves during the wave, between 25 and -15 degrees. Seven keys, an odd
    // number, make it start and finish on the same side, from 0.35 s to 1.55 s.
    Pose wave = stand();
    wave.armR = {-10, 0, 150};
    wave.torso = {2, 0, -3};
    wave.head = {-4, 0, -6};
    for (int i = 0; i < 7; ++i) {
        wave.foreR = {0, 0, i % 2 == 0 ? 25.0f : -15.0f};
        k.push_back({0.35f + 0.2f * float(i), wave});
    }
    k.push_back({1.95f, stand()});
    // The repeated pose adds 0.45 s of standing still to the clip's length.
    k.push_back({2.4f, stand()});
    return k;
}

std::vector<PoseKey> selectKeys() {
    // A cheer: crouch, jump with both arms up, land, a fist pump.
    Pose jump;
    jump.lift = {0, 0.35f, 0};
    jump.hips = {-5, 0, 0};
    jump.torso = {-5, 0, 0};
    jump.head = {-18, 0, 0};
    jump.legL = jump.legR = {-15, 0, 0};
    jump.shinL = jump.shinR = {50, 0, 0};
    jump.footL = jump.footR = {30, 0, 0};
    jump.armL = {-10, 0, -155}, jump.foreL = {0, 0, -10};
    jump.armR = {-10, 0, 155}, jump.foreR = {0, 0, 10};
    // The landing reuses the crouch for the legs but keeps the arms up from the jump.
    Pose land = crouch(0.12f);
    land.armL = {-10, 0, -120};
    land.armR = {-10, 0, 120};
    Pose pump = stand();
    pump.armR = {-30, 0, 35}, pump.foreR = {-125, 0, 0};
    pump.torso = {-4, 0, 0};
    pump.head = {-8, 0, 0};
    // A second, slightly tighter pull of the fist, 10 degrees more at shoulder and elbow.
    Pose pump2 = pump;
    pump2.armR = {-40, 0, 30}, pump2.foreR = {-135, 0, 0};
    return {{0, stand()}, {0.2f, crouch(0.14f)}, {0.45f, jump}, {0.7f, land}, {1.0f, pump}, {1.25f, pump2}, {1.6f, stand()}};
}

// This clip is held, not looped: it opens from the tuck into the leap in 0.3 s and stays there.
// JumpEnd starts from the same leap(5), so a change of reach must be made in both.
std::vector<PoseKey> jumpLoopKeys() { return {{0, tuck()}, {0.15f, leap(0)}, {0.3f, leap(5)}}; }

std::vector<PoseKey> jumpEndKeys() {
    // The arms and legs tread the air and return to the landing pose at 1 s, where the clip holds
    // if the fall lasts longer.
    Pose flail = landingReady();
    flail.armL = {-80, 0, -65};
    flail.armR = {-15, 0, 45};
    flail.legL = {-40, 0, 0}, flail.shinL = {60, 0, 0};
    flail.legR = {-30, 0, 0}, flail.shinR = {55, 0, 0};
    return {{0, leap(5)}, {0.16f, landingReady()}, {0.55f, flail}, {1.0f, landingReady()}};
}

// Takes the last key as the end, so keys must be in rising time. An empty list gives 1, so the
// length is never zero for want of keys.
float length(const std::vector<PoseKey>& k) { return k.empty() ? 1 : k.back().time; }

}  // namespace

const std::array<RunnerClipSet, kRunnerClipCount>& runnerClipSets() {
    // Run: the clip is one stride pair per second of clip time; at the starting speed 3.5 it plays
    // at 1.4, a stride every 0.36 s.
    static const std::array<RunnerClipSet, kRunnerClipCount> sets = {{
        {"idleAnimation", "Idle", 1},
        {"idleAnimation2", "Idle2", 1},
        {"selectAnimation", "Select", 1},
        {"runAnimation", "Run", 0.4f},
        {"turnLeftAnimation", "TurnLeft", 1},
        {"turnRightAnimation", "TurnRight", 1},
        {"rollAnimation", "Roll", 1},
        {"jumpStartAnimation", "JumpStart", 1},
        {"jumpStartAnimation2", "JumpStart2", 1},
        {"jumpLoopAnimation", "JumpLoop", 1},
        {"jumpEndAnimation", "JumpEnd", 1},
        {"flyAnimation", "Fly", 1},
        {"flyUpAnimation", "FlyUp", 1},
        {"flyLeftAnimation", "FlyLeft", 1},
        {"flyRightAnimation", "FlyRight", 1},
        {"planeAnimation", "Plane", 1},
        {"planeUpAnimation", "PlaneUp", 1},
        {"planeLeftAnimation", "PlaneLeft", 1},
        {"planeRightAnimation", "PlaneRight", 1},
        {"lavaAnimation", "Lava", 1},
        {"dieAnimation", "Die", 1},
    }};
    return sets;
}

// Builds a fresh set of clips on each call, with `root` put before every joint path.
std::vector<std::shared_ptr<const AnimationClip>> runnerClips(const std::string& root) {
    struct Def {
        const char* name;
        WrapMode wrap;
        std::vector<PoseKey> keys;
    };
    // The four looped clips each begin and end on the same pose; a clip without that would snap at
    // the seam.
    const Def defs[] = {
        {"Idle", Loop, idleKeys()},
        {"Idle2", Hold, idle2Keys()},
        {"Select", Hold, selectKeys()},
        {"Run", Loop, runKeys()},
        {"TurnLeft", Hold, turnKeys(true)},
        {"TurnRight", Hold, turnKeys(false)},
        {"Roll", Hold, rollKeys()},
        {"JumpStart", Hold, jumpStartKeys()},
        {"JumpStart2", Hold, jumpStart2Keys()},
        {"JumpLoop", Hold, jumpLoopKeys()},
        {"JumpEnd", Hold, jumpEndKeys()},
        {"Fly", Loop, flyKeys()},
        {"FlyUp", Hold, flyUpKeys()},
        {"FlyLeft", Hold, flySideKeys(true)},
        {"FlyRight", Hold, flySideKeys(false)},
        {"Plane", Loop, planeKeys()},
        {"PlaneUp", Hold, planeUpKeys()},
        {"PlaneLeft", Hold, planeSideKeys(true)},
        {"PlaneRight", Hold, planeSideKeys(false)},
        {"Lava", Hold, lavaKeys()},
        {"Die", Hold, dieKeys()},
    };
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    for (const Def& d : defs) clips.push_back(poseClip(d.name, length(d.keys), d.wrap, d.keys, root));
    return clips;
}

// Gives the player every clip, then fills the manager's animation sets with the same clip objects.
// A row whose field or clip name finds no partner is passed over silently, leaving that set as it
// was.
void useRunnerClips(Animation& player, AnimationManager& manager, const std::string& modelPath) {
    using AM = AnimationManager;
    using Field = AM::AnimationSet AM::*;
    // Turns the field names of the table into members of the manager, so each set can be assigned
    // in a loop.
    static const std::pair<const char*, Field> fields[] = {
        {"idleAnimation", &AM::idleAnimation},
        {"idleAnimation2", &AM::idleAnimation2},
        {"selectAnimation", &AM::selectAnimation},
        {"runAnimation", &AM::runAnimation},
        {"turnLeftAnimation", &AM::turnLeftAnimation},
        {"turnRightAnimation", &AM::turnRightAnimation},
        {"rollAnimation", &AM::rollAnimation},
        {"jumpStartAnimation", &AM::jumpStartAnimation},
        {"jumpStartAnimation2", &AM::jumpStartAnimation2},
        {"jumpLoopAnimation", &AM::jumpLoopAnimation},
        {"jumpEndAnimation", &AM::jumpEndAnimation},
        {"flyAnimation", &AM::flyAnimation},
        {"flyUpAnimation", &AM::flyUpAnimation},
        {"flyLeftAnimation", &AM::flyLeftAnimation},
        {"flyRightAnimation", &AM::flyRightAnimation},
        {"planeAnimation", &AM::planeAnimation},
        {"planeUpAnimation", &AM::planeUpAnimation},
        {"planeLeftAnimation", &AM::planeLeftAnimation},
        {"planeRightAnimation", &AM::planeRightAnimation},
        {"lavaAnimation", &AM::lavaAnimation},
        {"dieAnimation", &AM::dieAnimation},
    };
    const auto clips = runnerClips(modelPath);
    for (const auto& c : clips) player.addClip(c);
    player.defaultClip = kRunnerDefaultClip;
    for (const RunnerClipSet& set : runnerClipSets()) {
        for (const auto& [field, member] : fields) {
            if (std::strcmp(field, set.field) != 0) continue;
            for (const auto& c : clips)
                if (c->name == set.clip) manager.*member = AM::AnimationSet{c, set.speedAnimation};
        }
    }
}

}  // namespace characters
