// The cost of taking pickups and of the magnet's pull.
#include "content/PickupContent.h"
#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "pickups/Magnet.h"
#include "pickups/PickupState.h"
#include "pickups/itemAbsorb.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "run/RunState.h"

#include <benchmark/benchmark.h>

namespace {

struct Run {
    Engine engine;
    PickupVolumes volumes;
    Run() {
        RunState::resetClassState();
        GameFlags::resetFlags();
        PickupState::resetClassState();
        ProtectedPrefs::DeleteAll();
        GameObject& player = engine.scene().create("Player").withTag("Player");
        volumes = addPickupVolumes(engine.scene(), player);
        engine.step(1.0f / 60);
    }
    Collider& pickup(const char* tag, Vector3 at = {0, 1, 10}) {
        GameObject& p = engine.scene().create(tag).withTag(tag);
        p.setPosition(at);
        return p.add<SphereCollider>(0.5f, Vector3{0, 0, 0}, true);
    }
};

}  // namespace

// A frame in which a pickup of the given kind is taken: credit, effect, sound, destroy.
static void BM_TakePickup(benchmark::State& state, const char* tag) {
    Run run;
    for (auto _ : state) {
        ComponentAccess::triggerEnter(*run.volumes.absorb, run.pickup(tag));
        run.engine.step(1.0f / 60);
    }
}
BENCHMARK_CAPTURE(BM_TakePickup, Coin, "Coin");
BENCHMARK_CAPTURE(BM_TakePickup, Pig, "Pig");

// A frame with a coin inside the magnet's reach: one more pull routine per physics step, all moving it.
static void BM_MagnetPull(benchmark::State& state) {
    Run run;
    RunState::iMagnet = true;
    RunState::speed = 3.5f;
    for (auto _ : state) {
        Collider& coin = run.pickup("Coin", {0, 1, 16});
        for (int step = 0; step < 20; ++step) {  // until it is released near the player
            ComponentAccess::triggerStay(*run.volumes.magnet, coin);
            run.engine.step(1.0f / 60);
            if (!run.volumes.magnet->isLoop) break;
        }
        run.engine.scene().destroy(&coin.gameObject());
        run.engine.step(1.0f / 60);
    }
}
BENCHMARK(BM_MagnetPull);
