// src/meta/splash.h: the first scene's script: starts the advert SDK, shows the splash, goes on to the menu.
#pragma once

#include "platform/runtime/GameObject.h"

class splash : public Behaviour {
public:
    // How long the splash shows, in seconds of the wall clock from the launch: a slow start (the
    // page downloading, the first frames building their pictures) is part of it, not added to it.
    static constexpr double kSeconds = 6;
    // How much of that time has passed, 0 to 1.
    static float shown();

protected:
    void Start() override;

private:
    Routine Show();
};
