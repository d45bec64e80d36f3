// src/app/Bot.h: the autoplay bot, a player made of code.
//
// Between frames it looks at the street ahead of the runner and steers with swipes of the primary
// pointer, as a finger on the screen would:
//
//   Bot bot;
//   for (;;) {
//       for (const Bot::Pointer& p : bot.beforeFrame(engine.scene(), dt)) feed(p);
//       engine.step(dt);
//   }
//
// It sees the colliders tagged "Obstracles" and "Lava" whose bounds lie within `view` units ahead
// of the runner, and acts on one no sooner than `reaction` seconds of game time after it came into
// view. It reads the runner's position and capsule and the run state of Controller, nothing
// private. A swipe is a press, two short moves, the move that crosses the swipe threshold and a
// release, a frame each, so a command takes effect three frames after its press.
//
// It plans by playing its moves forward in its head: a small model of the runner (forward speed,
// lane following, jump arc, roll) is run frame by frame against the known obstacles, and a search
// adds a lane change, jump or roll wherever that model would hit something. A plan that still holds
// is kept. Nothing in it is random or reads a clock: the same frames give the same swipes.
#pragma once

#include "platform/physics/Physics.h"
#include "platform/runtime/Object.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GameObject;
class Scene;

class Bot {
public:
    struct Settings {
        float view = 40;          // units ahead of the runner it sees
        float reaction = 0.15f;   // seconds from seeing an obstacle to acting on it
        int searchBudget = 4000;  // runs of its model per search, at most
        // Between runs, tap the shown button first found of these (the menu's play, game over's
        // restart), so that runs follow one another as in a demo. Empty: it only runs.
        std::vector<std::string> playOn{};
        float tapAfter = 1.5f;  // seconds a button stands shown before the tap
    };
    enum class PointerKind { Down, Move, Up };
    struct Pointer {
        PointerKind kind;
        float x, y;  // pixels, y up
    };
    enum class Command : std::uint8_t { Left, Right, Jump, Roll };

    Bot() : Bot(Settings()) {}
    explicit Bot(Settings settings) : settings_(std::move(settings)) {}

    // Looks at the scene as the last frame left it and returns what the pointer does before the
    // next frame, which will last `dt` seconds. Call it once before every frame.
    std::vector<Pointer> beforeFrame(Scene& scene, float dt);

    // What it has done so far.
    long long swipes() const { return swipes_; }
    long long searches() const { return searches_; }
    long long rollouts() const { return rollouts_; }
    long long taps() const { return taps_; }

    // What its model of the runner keeps track of.
    struct Body {
        float x = 0, z = 0;
        float feet = 0;    // height of the feet over the road
        float vy = 0;      // upward speed
        float target = 0;  // the lane it is heading for
        float speed = 0;
        float jumpSpeed = 10;
        int gPower = 1;
        float rollTime = 0;
        bool grounded = true, jumping = false, rolling = false, low = false, boots = false;
    };
    struct Step {
        long long effect;  // the frame whose update sees the command
        Command command;
    };
    struct Hazard {
        Collider::Bounds b;
        bool lava;
    };

private:
    struct Watched {
        Ref<GameObject> object;
        Collider* collider;
        bool lava;
        double seenAt;  // game time it came into view; negative while it has not
    };
    struct Piece {
        Ref<GameObject> root;
        std::vector<Watched> watched;
    };
    struct Outcome {
        bool ok = false;
        int failAt = 0;  // frames from now of the first frame the model hits something
        int hazard = -1;
    };

    void watchNewPieces(Scene& scene);
    void look(const Vector3& runner);
    Body observe(GameObject& player, float dt);
    // Runs the model from `start`, the runner after `from` frames from now, through frame `horizon`.
    Outcome rollout(const Body& start, int from, const std::vector<Step>& plan, int horizon, std::vector<Body>* path) const;
    int horizon(const Body& b, float dt) const;
    std::vector<Step> search(const Body& b, const std::vector<Step>& committed, long long firstEffect, int horizon,
                             bool& found);
    bool deepen(const Body& from, int fromFrame, std::vector<Step>& plan, long long firstEffect, int depth, int horizon,
                std::vector<Step>& best, int& bestReach);
    std::vector<Pointer> swipeFrame();
    std::vector<Pointer> tapBetweenRuns(Scene& scene, float dt);

    Settings settings_;
    std::vector<Piece> pieces_;
    std::vector<Hazard> known_;
    std::vector<Step> plan_;
    Ref<GameObject> player_;
    long long frame_ = 0;  // frames run so far
    float dt_ = 1.0f / 60;
    int budget_ = 0;
    long long fixedUntil_ = 0;                // the first frame a swipe pressed now could still change
    long long retryAt_ = 0;                   // after a search that found nothing, the frame to search again
    static constexpr int kMaxDepth = 5;       // commands one search may add
    std::vector<Body> paths_[kMaxDepth + 1];  // the model's frames at each depth of the search
    // The runner as last seen.
    bool seen_ = false;
    float lastX_ = 0, lastY_ = 0, lastVy_ = 0, lastDt_ = 0;
    float lane_ = 0;
    int gPower_ = 1;
    // The swipe in progress: its command and the frame of its press.
    bool swiping_ = false;
    Command swipeCommand_ = Command::Left;
    int swipeStage_ = 0;  // frames of it fed so far
    float pressX_ = 0, pressY_ = 0;
    // Between runs: the button it is about to tap, how long it has stood shown, a release owed.
    Ref<GameObject> button_;
    float buttonShown_ = 0;
    bool releaseOwed_ = false;
    long long swipes_ = 0, searches_ = 0, taps_ = 0;
    mutable long long rollouts_ = 0;
};
