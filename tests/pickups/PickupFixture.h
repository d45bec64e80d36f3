// tests/pickups/PickupFixture.h: a run scene's player with the pickup volumes and HUD, on a fresh store.
#pragma once

#include "content/PickupContent.h"
#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "pickups/CoinRotation.h"
#include "pickups/Magnet.h"
#include "pickups/PickupState.h"
#include "pickups/itemAbsorb.h"
#include "platform/core/Stats.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "run/RunState.h"

#include <gtest/gtest.h>

#include <string>

class PickupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RunState::resetClassState();
        GameFlags::resetFlags();
        PickupState::resetClassState();
        ProtectedPrefs::DeleteAll();
        Stats::reset();
        player = &scene().create("Player").withTag("Player");
        player->setPosition({2, 0, 50});
        volumes = addPickupVolumes(scene(), *player);
        absorb = volumes.absorb;
        step();
    }

    Scene& scene() { return engine.scene(); }
    void step(float dt = 1.0f / 60) { engine.step(dt); }
    // Frames of `dt` until `seconds` have passed (use a dt that divides it exactly).
    void run(float seconds, float dt = 0.25f) {
        for (int i = 0, n = int(seconds / dt + 0.5f); i < n; ++i) step(dt);
    }

    // An object tagged `tag` with a trigger collider, as the track's pickups are; by default well
    // behind the player, out of every volume, so only the calls of a test report it.
    GameObject& makePickup(const std::string& tag, Vector3 position = {0, 1, -100}) {
        GameObject& p = scene().create(tag).withTag(tag);
        p.setPosition(position);
        p.add<SphereCollider>(0.5f, Vector3{0, 0, 0}, true);
        return p;
    }
    static Collider& colliderOf(GameObject& p) { return *p.get<Collider>(); }
    // The pickup reaching the player's pickup volume.
    GameObject& give(const std::string& tag) {
        GameObject& p = makePickup(tag);
        ComponentAccess::triggerEnter(*absorb, colliderOf(p));
        return p;
    }
    size_t hudEntries() const { return absorb->pwList->children().size(); }

    Engine engine;
    GameObject* player = nullptr;
    PickupVolumes volumes{};
    itemAbsorb* absorb = nullptr;
};
