// src/content/LivesLeft.h: the second-chance offer's line of how many extra lives (saved potatoes)
// the player has, kept up to date while the offer shows.
#pragma once

#include "platform/runtime/GameObject.h"

#include <cstdint>
#include <string>

class Text;

class LivesLeft : public Behaviour {
public:
    Ref<Text> text;

    // "You have 1 extra life", "You have 3 extra lives".
    static std::string textFor(std::int32_t lives);

protected:
    void OnEnable() override;
    void Update() override;

private:
    void show();
};
