// src/content/BackKey.h: the back key (Escape, the phone's back button) of the run scene.
//
// A press does what a tap on the topmost live back button does (Button::clickBack): in the run,
// "ContinueButton" of the pause panel, else "PauseButton"; with neither shown (second chance, game
// over) it does nothing.
#pragma once

#include "platform/runtime/GameObject.h"

class BackKey : public Behaviour {
protected:
    void Update() override;
};
