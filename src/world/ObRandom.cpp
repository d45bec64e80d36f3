#include "world/ObRandom.h"

#include "platform/core/Random.h"
#include "platform/runtime/Scene.h"
#include "run/RunState.h"

namespace {

void show(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->setActive(on);
}

}  // namespace

void ObRandom::Start() {
    tPlayer = scene().findWithTag("Player");

    // A piece without coin lines draws nothing for them.
    if (!coinLine.empty()) {
        const int k = Random::Range(0, static_cast<int>(coinLine.size()));
        show(coinLine[static_cast<size_t>(k)], true);
    }

    if (!powerUp.empty() && Random::Range(0, 3) == 1) {
        const int j = Random::Range(0, static_cast<int>(powerUp.size()));
        show(powerUp[static_cast<size_t>(j)], true);
    }
}

void ObRandom::Update() {
    // Air coins come out on pieces still well ahead once the runner cruises, and go with the flight.
    if (tPlayer) {
        const auto d = [&] { return mathf::distance(tPlayer->position(), gameObject().position()); };
        if (d() < 200 && d() > 28 && RunState::coinIsVisible) show(airCoin, true);
        if (d() > 200) show(airCoin, false);
    }
    if (!RunState::iFly && !RunState::iPlane) show(airCoin, false);
}
