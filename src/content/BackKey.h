// src/content/BackKey.h: the back key (Escape, the phone's back button) of the run scene.
//
// A press does what a tap on the first of its buttons that a tap could reach does: in the run,
// "ContinueButton" of the pause panel, else "PauseButton"; with neither shown (second chance, game
// over) it does nothing.
#pragma once

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <initializer_list>
#include <vector>

class BackKey : public Behaviour {
public:
    std::vector<Ref<Button>> buttons;  // in the order they are tried

protected:
    void Update() override;
};

// Adds a BackKey to `holder` with the buttons of those object names under it, in that order.
BackKey& addBackKey(GameObject& holder, std::initializer_list<const char*> buttonNames);

// The first object of that name under `root` (root itself included), depth first, or nothing.
GameObject* findDescendant(GameObject& root, const std::string& name);
