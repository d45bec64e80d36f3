#include "app/Bot.h"

#include "flow/GameFlags.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "run/RunState.h"
#include "run/RunTuning.h"

#include <algorithm>
#include <cmath>

namespace {

// ---- the runner as the run scene builds it ----

constexpr float kFeetAboveObject = 0.35f;  // the runner's object stands this far below its feet
constexpr float kGravity = tuning::gravity;
constexpr float kLaneFollow = tuning::laneFollowRate;  // lane following closes this share of the gap per second
constexpr float kLane = tuning::laneWidth;
constexpr float kRollLength = tuning::rollTime;
constexpr float kRollingCentre = 0.9f;  // a capsule centre below this is the rolling one

// The room the runner needs around its centre and above its feet: wider than the capsule by a
// little more than the side probes' reach, longer ahead by the head-on probe's.
constexpr float kHalfWidth = 0.32f;
constexpr float kBehind = 0.3f, kAhead = 0.85f;
constexpr float kFootClear = 0.02f;
constexpr float kStandingTop = 1.55f, kRollingTop = 0.55f;
// The downward probe at the runner's centre finds lava while the feet are this low.
constexpr float kLavaFeet = 0.12f, kLavaSide = 0.02f, kLavaAlong = 0.15f;

// ---- the finger ----

constexpr int kPressToEffect = 3;                    // press, two short moves, then the move that crosses the threshold
constexpr int kSwipeFrames = 5;                      // ... and the release
constexpr float kMoveShares[] = {0.3f, 0.6f, 1.5f};  // of the threshold, on the frames after the press

// ---- the search ----

constexpr int kMaxHorizon = 360;       // frames
constexpr float kLookAhead = 1.8f;     // seconds of running it plans for
constexpr int kJumpTries = 12;         // frames tried on each side of the best one for a jump or roll
constexpr int kLaneTries = 48;         // beyond this many frames to try a lane change in, every other one
constexpr int kFailedSearchPause = 6;  // frames before a search that found nothing is tried again

using Body = Bot::Body;
using Command = Bot::Command;
using Hazard = Bot::Hazard;

float laneLeftOf(float lane) { return lane > 0.5f * kLane ? 0 : -kLane; }
float laneRightOf(float lane) { return lane < -0.5f * kLane ? 0 : kLane; }

// The input step of the controller for one recognised swipe.
void apply(Body& b, Command c) {
    switch (c) {
    case Command::Left: b.target = laneLeftOf(b.target); break;
    case Command::Right: b.target = laneRightOf(b.target); break;
    case Command::Roll: b.rolling = true; break;
    case Command::Jump:
        if (b.jumping) break;
        if (b.grounded || b.boots) {
            b.gPower = 1;
            b.rolling = false;
            b.vy = b.jumpSpeed;
            // Boots leave the first jump of a flight open for a second one.
            b.jumping = !b.boots || !b.grounded;
        }
        break;
    }
}

// Moving, lane following: the controller's move step.
void move(Body& b, float dt) {
    b.z += 2 * b.speed * dt;
    b.vy -= kGravity * dt * float(b.gPower);
    b.feet += b.vy * dt;
    b.grounded = b.feet <= 0;
    if (b.grounded) {
        b.feet = 0;
        b.vy = 0;
    }
    b.x += (b.target - b.x) * std::min(1.0f, kLaneFollow * dt);
}

// Landing and the roll: the controller's later steps, which shape the next frame's capsule.
void settle(Body& b, float dt) {
    if (b.jumping && b.grounded) b.jumping = false;
    if (!b.rolling) {
        b.low = false;
        return;
    }
    if (b.grounded && !b.jumping && !b.low) {
        b.low = true;
        b.gPower = 1;
        b.rollTime = 0;
    } else if (!b.grounded && b.gPower != tuning::fastDropGravity) {
        b.gPower = tuning::fastDropGravity;
        b.rolling = false;
        return;
    }
    b.rollTime += dt;
    if (b.rollTime >= kRollLength) {
        b.rolling = false;
        b.rollTime = 0;
    }
}

// The first hazard the runner's room meets, or -1. The hazards are sorted by their near end.
int hit(const Body& b, const std::vector<Hazard>& hazards) {
    const float x0 = b.x - kHalfWidth, x1 = b.x + kHalfWidth;
    const float z0 = b.z - kBehind, z1 = b.z + kAhead;
    const float y0 = b.feet + kFootClear, y1 = b.feet + (b.low ? kRollingTop : kStandingTop);
    for (size_t i = 0; i < hazards.size(); ++i) {
        const Collider::Bounds& h = hazards[i].b;
        if (h.min.z >= z1 + kLavaAlong) break;  // sorted by where they begin: the rest lie further on
        if (hazards[i].lava) {
            if (b.feet < kLavaFeet && b.x > h.min.x - kLavaSide && b.x < h.max.x + kLavaSide && b.z > h.min.z - kLavaAlong &&
                b.z < h.max.z + kLavaAlong)
                return int(i);
            continue;
        }
        if (h.max.x <= x0 || h.min.x >= x1 || h.max.z <= z0 || h.min.z >= z1 || h.max.y <= y0 || h.min.y >= y1) continue;
        return int(i);
    }
    return -1;
}

void collect(GameObject& obj, std::vector<Collider*>& out) {
    for (const auto& c : obj.components())
        if (auto* col = dynamic_cast<Collider*>(c.get());
            col && !col->isTrigger && (obj.compareTag("Obstracles") || obj.compareTag("Lava")))
            out.push_back(col);
    for (GameObject* child : obj.children()) collect(*child, out);
}

}  // namespace

// ---- looking ----

void Bot::watchNewPieces(Scene& scene) {
    std::erase_if(pieces_, [](const Piece& p) { return !p.root; });
    for (const auto& owned : scene.objects()) {
        GameObject* obj = owned.get();
        if (obj->parent() || obj->destroyPending() || obj == player_.get()) continue;
        if (std::any_of(pieces_.begin(), pieces_.end(), [&](const Piece& p) { return p.root.get() == obj; })) continue;
        Piece piece{obj, {}};
        std::vector<Collider*> colliders;
        collect(*obj, colliders);
        for (Collider* c : colliders) piece.watched.push_back({&c->gameObject(), c, c->gameObject().compareTag("Lava"), -1});
        pieces_.push_back(std::move(piece));
    }
}

void Bot::look(const Vector3& runner) {
    known_.clear();
    for (Piece& piece : pieces_) {
        for (Watched& w : piece.watched) {
            const GameObject* obj = w.object.get();
            if (!obj || !obj->activeInHierarchy() || !w.collider->enabled()) continue;
            const Collider::Bounds b = w.collider->bounds();
            if (b.max.z < runner.z - kAhead || b.min.z > runner.z + settings_.view) continue;
            if (w.seenAt < 0) w.seenAt = Time::time;
            if (Time::time - w.seenAt + 1e-9 < settings_.reaction) continue;
            known_.push_back({b, w.lava});
        }
    }
    std::sort(known_.begin(), known_.end(), [](const Hazard& a, const Hazard& b) { return a.b.min.z < b.b.min.z; });
}

Bot::Body Bot::observe(GameObject& player, float dt) {
    const Vector3 p = player.position();
    Body b;
    b.x = p.x;
    b.z = p.z;
    b.feet = std::max(0.0f, p.y + kFeetAboveObject);
    const float dy = seen_ ? p.y - lastY_ : 0;
    b.vy = seen_ && lastDt_ > 0 ? dy / lastDt_ : 0;
    b.grounded = b.feet < 0.05f && dy <= 1e-4f;
    if (b.grounded) b.vy = 0;

    // Where the lane following heads shows the lane the runner is bound for.
    if (seen_ && lastDt_ > 0) {
        const float share = std::min(1.0f, kLaneFollow * lastDt_);
        const float dx = p.x - lastX_;
        if (std::abs(dx) > 1e-3f) {
            lane_ = std::clamp(std::round((lastX_ + dx / share) / kLane) * kLane, -kLane, kLane);
        } else if (std::abs(p.x - std::round(p.x / kLane) * kLane) < 0.05f) {
            lane_ = std::clamp(std::round(p.x / kLane) * kLane, -kLane, kLane);
        }
        // In the air the fall shows the gravity the runner is under: five-fold after a fast drop.
        if (!b.grounded && lastVy_ != 0) gPower_ = (b.vy - lastVy_) / lastDt_ < -3 * kGravity ? tuning::fastDropGravity : 1;
    } else {
        lane_ = std::clamp(std::round(p.x / kLane) * kLane, -kLane, kLane);
    }
    b.target = lane_;
    b.speed = RunState::speed;
    b.jumpSpeed = RunState::jumpHeight;
    b.gPower = gPower_;
    b.rollTime = RunState::rollTime;
    b.rolling = RunState::iRoll;
    b.jumping = RunState::iJump;
    b.boots = RunState::doubleJump;
    const auto* mover = player.get<CharacterController>();
    b.low = mover && mover->center.y < kRollingCentre;

    seen_ = true;
    lastX_ = p.x;
    lastY_ = p.y;
    lastVy_ = b.grounded ? 0 : b.vy;
    lastDt_ = dt;
    return b;
}

// ---- thinking ----

int Bot::horizon(const Body& b, float dt) const {
    float last = -1e30f;
    for (const Hazard& h : known_) last = std::max(last, h.b.max.z);
    const float ahead = last + kBehind + 0.2f - b.z;
    if (ahead <= 0) return 0;
    const float perFrame = 2 * std::max(b.speed, 1.0f) * dt;
    return std::min({kMaxHorizon, int(std::ceil(kLookAhead / dt)), int(std::ceil(ahead / perFrame)) + 1});
}

Bot::Outcome Bot::rollout(const Body& start, int from, const std::vector<Step>& plan, int frames,
                          std::vector<Body>* path) const {
    ++rollouts_;
    Body b = start;
    if (path) {
        path->clear();
        path->push_back(b);
    }
    size_t next = 0;
    for (int k = from + 1; k <= frames; ++k) {
        const long long f = frame_ + k;
        while (next < plan.size() && plan[next].effect < f) ++next;
        if (next < plan.size() && plan[next].effect == f) apply(b, plan[next].command);
        move(b, dt_);
        // Whatever happens before the next swipe could take effect happens anyway.
        if (f >= fixedUntil_)
            if (int h = hit(b, known_); h >= 0) return {false, k, h};
        settle(b, dt_);
        if (path) path->push_back(b);
    }
    return {true, frames, -1};
}

bool Bot::deepen(const Body& from, int fromFrame, std::vector<Step>& plan, long long firstEffect, int depth, int frames,
                 std::vector<Step>& best, int& bestReach) {
    if (budget_-- <= 0) return false;
    // path[i]: the model after frame fromFrame + i (frames from now).
    std::vector<Body>& path = paths_[size_t(depth)];
    const Outcome o = rollout(from, fromFrame, plan, frames, &path);
    if (o.ok) return true;
    if (o.failAt > bestReach) {
        bestReach = o.failAt;
        best = plan;
    }
    if (depth >= kMaxDepth) return false;

    // Commands that may mend the hit at frame `fail`, most promising first. A command taking
    // effect at frame e acts on the model as frame e - 1 left it.
    const int fail = o.failAt;
    const int lo = int(std::max<long long>(fromFrame + 1, firstEffect - frame_));
    if (lo > fail) return false;
    auto before = [&](int e) -> const Body& { return path[size_t(e - 1 - fromFrame)]; };
    const Hazard& h = known_[size_t(o.hazard)];
    const float perSecond = 2 * std::max(from.speed, 1.0f);
    std::vector<Step> tries;
    // The first frame whose update begins with the runner at or past z (`fail` if none does).
    auto frameAt = [&](float z) {
        for (int e = lo; e <= fail; ++e)
            if (before(e).z >= z) return e;
        return fail;
    };
    auto around = [&](int ideal, Command c) {
        for (int d = 0; d <= kJumpTries; ++d) {
            const int either[2] = {ideal - d, ideal + d};
            for (int i = 0; i < (d == 0 ? 1 : 2); ++i) {
                const int e = either[i];
                if (e < lo || e > fail) continue;
                if (before(e).grounded || before(e).boots) tries.push_back({frame_ + e, c});
            }
        }
    };
    const float apex = from.jumpSpeed * from.jumpSpeed / (2 * kGravity) - 0.1f;
    if (h.lava || h.b.max.y + kFootClear < apex) {
        // Over it at the top of the jump.
        const float toApex = from.jumpSpeed / kGravity;
        around(frameAt(0.5f * (h.b.min.z + h.b.max.z) - toApex * perSecond), Command::Jump);
    }
    if (!h.lava && h.b.min.y >= kRollingTop + 0.005f) {
        // Low while it passes overhead: the roll's middle under it.
        const float middle = 0.5f * (h.b.min.z - kAhead + h.b.max.z + kBehind);
        around(frameAt(middle - 0.5f * kRollLength * perSecond), Command::Roll);
    }
    const int laneStep = fail - lo > kLaneTries ? 2 : 1;
    for (int e = lo; e < fail; e += laneStep) {
        const float target = before(e).target;
        // Away from the side the obstacle stands on first.
        const bool leftFirst = target > 0 || (target == 0 && h.b.max.x + h.b.min.x > 0);
        const Command order[2] = {leftFirst ? Command::Left : Command::Right, leftFirst ? Command::Right : Command::Left};
        for (Command c : order) {
            if ((c == Command::Left && target < -0.5f * kLane) || (c == Command::Right && target > 0.5f * kLane)) continue;
            tries.push_back({frame_ + e, c});
        }
    }

    for (const Step& s : tries) {
        const int e = int(s.effect - frame_);
        const Body start = before(e);
        plan.push_back(s);
        if (deepen(start, e - 1, plan, s.effect + kSwipeFrames, depth + 1, frames, best, bestReach)) return true;
        plan.pop_back();
        if (budget_ <= 0) return false;
    }
    return false;
}

std::vector<Bot::Step> Bot::search(const Body& b, const std::vector<Step>& committed, long long firstEffect, int frames,
                                   bool& found) {
    ++searches_;
    budget_ = settings_.searchBudget;
    std::vector<Step> plan = committed;
    std::vector<Step> best = plan;
    int bestReach = -1;
    found = deepen(b, 0, plan, firstEffect, 0, frames, best, bestReach);
    std::vector<Step>& chosen = found ? plan : best;
    return {chosen.begin() + long(committed.size()), chosen.end()};
}

// ---- steering ----

std::vector<Bot::Pointer> Bot::swipeFrame() {
    if (!swiping_) return {};
    const float threshold = float(Screen::width) / 15;
    Vector2 dir{0, 0};
    switch (swipeCommand_) {
    case Command::Left: dir = {-1, 0}; break;
    case Command::Right: dir = {1, 0}; break;
    case Command::Jump: dir = {0, 1}; break;
    case Command::Roll: dir = {0, -1}; break;
    }
    const int stage = swipeStage_++;
    if (stage == 0) return {{PointerKind::Down, pressX_, pressY_}};
    const Vector2 at = Vector2(pressX_, pressY_) + dir * (threshold * kMoveShares[std::min(stage, 3) - 1]);
    if (stage < 4) return {{PointerKind::Move, at.x, at.y}};
    swiping_ = false;
    return {{PointerKind::Up, at.x, at.y}};
}

std::vector<Bot::Pointer> Bot::tapBetweenRuns(Scene& scene, float dt) {
    if (releaseOwed_) {
        releaseOwed_ = false;
        return {{PointerKind::Up, pressX_, pressY_}};
    }
    GameObject* shown = nullptr;
    for (const std::string& name : settings_.playOn)
        if ((shown = scene.findByName(name))) break;
    if (!shown || shown != button_.get()) {
        button_ = shown;
        buttonShown_ = 0;
        return {};
    }
    buttonShown_ += dt;
    const auto* rect = shown->get<UIRect>();
    if (!rect || buttonShown_ < settings_.tapAfter) return {};
    const Rect r = rect->screenRect();
    pressX_ = r.x + r.width / 2;
    pressY_ = r.y + r.height / 2;
    button_ = nullptr;
    releaseOwed_ = true;
    ++taps_;
    return {{PointerKind::Down, pressX_, pressY_}};
}

std::vector<Bot::Pointer> Bot::beforeFrame(Scene& scene, float dt) {
    const long long next = frame_ + 1;
    if (!player_) {
        // A new run (or none yet): nothing seen of this runner so far.
        player_ = scene.findWithTag("Player");
        seen_ = false;
        plan_.clear();
    }
    // Between runs, in the menu or after a game over, it may start the next run.
    if (!settings_.playOn.empty() && !swiping_ && (releaseOwed_ || !player_ || RunState::iDie)) {
        frame_ = next;
        return tapBetweenRuns(scene, dt);
    }
    GameObject* player = player_.get();
    const float gameDt = dt * Time::timeScale;
    // While the game stands still so does the finger: the controller does not read it then.
    const bool still = GameFlags::pause || gameDt <= 0;

    if (player && !still) {
        dt_ = gameDt;
        watchNewPieces(scene);
        const Body b = observe(*player, gameDt);
        look(player->position());
        const bool steering = !RunState::iDie && !RunState::iFly && !RunState::iPlane && RunState::speed > 0;
        if (!steering) {
            plan_.clear();
        } else {
            // The swipe under way stays; the next one can be pressed after its release.
            std::vector<Step> committed;
            long long firstPress = next;
            if (swiping_) {
                committed.push_back({next + (kPressToEffect - swipeStage_), swipeCommand_});
                firstPress = next + (kSwipeFrames - swipeStage_);
            }
            const long long firstEffect = firstPress + kPressToEffect;
            fixedUntil_ = firstEffect;
            const int frames = horizon(b, dt_);
            std::vector<Step> whole = committed;
            whole.insert(whole.end(), plan_.begin(), plan_.end());
            const bool onTime = plan_.empty() || plan_.front().effect >= firstEffect;
            if (!onTime || !rollout(b, 0, whole, frames, nullptr).ok) {
                if (next >= retryAt_) {
                    bool found = false;
                    plan_ = search(b, committed, firstEffect, frames, found);
                    retryAt_ = found ? next : next + kFailedSearchPause;
                } else if (!onTime) {
                    plan_.clear();
                }
            }
            // With nothing to do, back to the middle lane, where both sides are a swipe away.
            if (plan_.empty() && !swiping_ && lane_ != 0 && b.grounded) {
                std::vector<Step> centre = committed;
                centre.push_back({firstEffect, lane_ > 0 ? Command::Left : Command::Right});
                if (rollout(b, 0, centre, frames, nullptr).ok) plan_.push_back(centre.back());
            }
            if (!swiping_ && !plan_.empty() && plan_.front().effect - kPressToEffect == next) {
                swiping_ = true;
                swipeStage_ = 0;
                swipeCommand_ = plan_.front().command;
                pressX_ = 0.5f * float(Screen::width);
                pressY_ = 0.4f * float(Screen::height);
                plan_.erase(plan_.begin());
                ++swipes_;
            }
        }
    }

    std::vector<Pointer> out;
    if (!still) out = swipeFrame();
    frame_ = next;
    return out;
}
