// src/meta/ShopRewardAd.h: the shop's reward button: a rewarded video that, watched to the end, pays
// the shop's coin bonus.
#pragma once

#include "meta/ShopMenu.h"
#include "platform/runtime/GameObject.h"

class ShopRewardAd : public Behaviour {
public:
    Ref<ShopMenu> shop;

    // Bound to the reward button: asks for a rewarded video, which the player's own tap gets
    // whenever one is ready (the cap on the game's adverts does not hold it back). Only the
    // validation of the video this press put up starts the bonus; other adverts, and a video
    // closed early, pay nothing.
    void Request();
    bool awaiting() const { return awaiting_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool awaiting_ = false;
};
