// The collision world on a run-like scene: nine track pieces with floor, walls and obstacles,
// about 300 coin triggers (a line of each piece hidden), the player's capsule and four trigger
// volumes that travel with it.
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float kPieceLength = 16.8f;
constexpr int kPieces = 9;
constexpr float kStepAdvance = 7 * 0.02f;  // the run speed (2 x 3.5) over one physics step

struct RunScene {
    RunScene() {
        Scene& s = e.scene();
        for (int p = 0; p < kPieces; ++p) {
            GameObject& piece = s.create("Piece");
            piece.setPosition({0, 0, p * kPieceLength});
            s.create("Floor", &piece).withTag("Floor").add<BoxCollider>(Vector3{7, 1, kPieceLength}, Vector3{0, -0.5f, 0});
            for (float x : {-4.0f, 4.0f})
                s.create("Wall", &piece)
                    .add<BoxCollider>(Vector3{1, 4, kPieceLength})
                    .gameObject()
                    .setLocalPosition({x, 2, 0});
            for (Vector3 at : {Vector3{-2, 0.5f, 3}, Vector3{2, 0.5f, -4}})
                s.create("Barrier", &piece)
                    .withTag("Obstracles")
                    .add<BoxCollider>(Vector3{1.6f, 1, 0.6f})
                    .gameObject()
                    .setLocalPosition(at);
            // Five lines of eight coins, one of them hidden, as a dressing leaves them.
            const Vector3 lines[] = {{-2, 1, -8}, {0, 1, -8}, {2, 1, -8}, {0, 1, 0.5f}, {2, 1, 0.5f}};
            for (const Vector3& at : lines) {
                GameObject& line = s.create("Coins", &piece);
                line.setLocalPosition(at);
                for (int c = 0; c < 8; ++c) {
                    GameObject& coin = s.create("Coin", &line).withTag("Coin");
                    coin.setLocalPosition({0, 0, float(c)});
                    coin.add<SphereCollider>(0.4f, Vector3{0, 0, 0}, true);
                }
                if (&at == &lines[4]) line.setActive(false);
            }
        }
        player = &s.create("Player").withTag("Player");
        player->setPosition({0, -0.35f, 2});
        mover = &player->add<CharacterController>(
            CharacterController::Settings{.radius = 0.4f, .height = 1.5f, .center = {0, 1.1f, 0}});
        struct Volume {
            const char* name;
            Vector3 size, center;
        } volumes[] = {
            {"Pickup", {1.2f, 2, 1.2f}, {0, 1, 0}},
            {"LookAhead", {7, 3, 12}, {0, 1, 7}},
            {"Magnet", {8, 4, 16}, {0, 1, 4}},
            {"Shield", {1, 2, 1.5f}, {0, 1, 0.8f}},
        };
        for (const Volume& v : volumes) s.create(v.name, player).add<BoxCollider>(v.size, v.center, true);
        e.step(1.0f / 60);
    }

    // Runs on along the middle lane; back to the start at the end of the track.
    void advance(float dz) {
        Vector3 p = player->position();
        p.z += dz;
        if (p.z > (kPieces - 1) * kPieceLength) p.z = 2;
        player->setPosition(p);
    }

    Engine e;
    GameObject* player = nullptr;
    CharacterController* mover = nullptr;
};

void BM_PhysicsStep(benchmark::State& state) {
    RunScene run;
    for (auto _ : state) {
        run.advance(kStepAdvance);
        run.e.physics().step();
    }
    state.counters["colliders"] = double(run.e.physics().colliderCount());
}
BENCHMARK(BM_PhysicsStep);

// One frame's Move of the runner along the floor, gravity included.
void BM_MoverMove(benchmark::State& state) {
    RunScene run;
    for (auto _ : state) {
        run.mover->Move(Vector3{0, -0.5f, 7} / 60.0f);
        if (run.player->position().z > (kPieces - 1) * kPieceLength) run.player->setPosition({0, -0.35f, 2});
    }
}
BENCHMARK(BM_MoverMove);

// The controller's probes of one physics step: right, left and down from inside the capsule.
void BM_Probes(benchmark::State& state) {
    RunScene run;
    RaycastHit hit;
    for (auto _ : state) {
        const Vector3 origin = run.player->position() + Vector3{0, 0.6f, 0};
        benchmark::DoNotOptimize(Physics::Raycast(origin, {1, 0, 0}, hit, 0.25f));
        benchmark::DoNotOptimize(Physics::Raycast(origin, {-1, 0, 0}, hit, 0.25f));
        benchmark::DoNotOptimize(Physics::Raycast(origin, {0, -1, 0}, hit, 0.7f));
    }
}
BENCHMARK(BM_Probes);

}  // namespace
