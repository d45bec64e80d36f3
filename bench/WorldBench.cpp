// The cost of the streamed street: making one piece, and a frame of the world under a running player.
#include "content/TrackPieces.h"
#include "content/WorldContent.h"
#include "platform/core/Stats.h"
#include "platform/engine/Engine.h"

#include <benchmark/benchmark.h>

// Spawning and destroying one obstacle piece (each template in turn), as the streamer does.
static void BM_SpawnObstaclePiece(benchmark::State& state) {
    Engine e;
    const auto look = track::makeStreetLook();
    const auto pieces = track::obstaclePieces(look);
    size_t i = 0;
    for (auto _ : state) {
        GameObject& piece = e.scene().spawn(pieces[i++ % pieces.size()], {0, 0, 0});
        e.scene().destroy(&piece);
        e.step(1.0f / 60);
    }
}
BENCHMARK(BM_SpawnObstaclePiece);

// One frame of the whole world (streamer, dressing, zombie, camera, bend) with the player running
// at 14 units per second, so pieces are recycled along the way.
static void BM_WorldFrame(benchmark::State& state) {
    Engine e;
    e.setBuildList({{0, "main", [](Scene& s) {
                         GameObject& player = s.create("Player").withTag("Player");
                         addWorld(s, player);
                     }}});
    e.loadSceneNow("main");
    GameObject* player = e.scene().findWithTag("Player");
    e.step(1.0f / 60);
    for (auto _ : state) {
        player->setPosition(player->position() + Vector3(0, 0, 14.0f / 60));
        e.step(1.0f / 60);
    }
    state.counters["objects"] = double(e.scene().objectCount());
}
BENCHMARK(BM_WorldFrame);
