// src/meta/AdsManager.h: the game's single advert component, reached through Instance().
#pragma once

#include "platform/GameObject.h"

class AdsManager : public Behaviour {
public:
    // The single AdsManager: cached, or found in the loaded scenes; nothing when there is none.
    static AdsManager* Instance();

    void ShowVideoInterstitial();
    void ShowRewardedVideoInterstitial();
    void ShowBanner();
    void ShowStaticInterstitial();
    void ShowRewardedVideoInterstitialWithUserId();
    void HideBanner();
    void DestroyBanner();
    void muteadsound();
    void OnClickInitialise();
    void Loadallads();
};
