// src/pickups/MissionsList.h: the missions screen: one line per collection mission, and its rewards.
//
// On a first start of the game it creates the saved collection keys (and one extra life). Each time it
// starts it shows every mission's progress ("12 / 35") or, once reached, its reward, and pays each reward
// the first time it finds the target reached. The missions are the collectibles of the pickup table.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/UI.h"

#include <map>
#include <string>
#include <string_view>

class MissionsList : public Behaviour {
public:
    // The line of each mission by its kind's tag ("Sword", "Pig", ...), set by the scene.
    std::map<std::string, Ref<Text>, std::less<>> lines;
    // The line of a kind, or nothing.
    Text* line(std::string_view tag) const;

protected:
    void Awake() override;
    void Start() override;
};
