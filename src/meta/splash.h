// src/meta/splash.h: the first scene's script: starts the advert SDK, shows the splash, goes on to the menu.
#pragma once

#include "platform/GameObject.h"

class splash : public Behaviour {
protected:
    void Start() override;

private:
    Routine Show();
};
