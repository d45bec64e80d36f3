// src/meta/AdsManager.h: the game's single advert component, reached through Instance().
//
// It lives on one object that survives scene loads, keeps adverts loaded from the advert SDK's
// events, and offers the show operations the menu and the run call.
#pragma once

#include "platform/runtime/GameObject.h"

#include <string>

class AdsService;
struct AdEventInfo;
struct AdReward;

class AdsManager : public Behaviour {
public:
    // The single AdsManager: cached, or found in the loaded scenes; nothing when there is none.
    static AdsManager* Instance();

    void ShowVideoInterstitial();
    void ShowRewardedVideoInterstitial();
    // A rewarded video the player taps for (the shop's free gold): shown whenever one is ready,
    // whatever the cap on the game's own adverts says.
    void ShowRequestedRewardedVideo();
    void ShowBanner();
    void ShowStaticInterstitial();
    void ShowRewardedVideoInterstitialWithUserId();
    void HideBanner();
    void DestroyBanner();
    void muteadsound();
    void OnClickInitialise();
    void Loadallads();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The advert SDK of the engine this object lives in.
    AdsService* sdk() const;

    void onConfigurationLoaded();
    void onConfigurationFailedToLoad(const std::string& reason);
    void onAdAvailable(const AdEventInfo& e);
    void onAdNotAvailable(const AdEventInfo& e);
    void onAdRefreshed(const AdEventInfo& e);
    void onAdFailedToRefresh(const AdEventInfo& e);
    void onAdWillDisplay(const AdEventInfo& e);
    void onAdDidDisplay(const AdEventInfo& e);
    void onAdFailedToDisplay(const AdEventInfo& e);
    void onAdClicked(const AdEventInfo& e);
    void onAdClosed(const AdEventInfo& e);
    void onAdError(const AdEventInfo& e, const std::string& message);
    void onRewardedVideoValidated(const AdEventInfo& e, const AdReward& reward);

    std::string mTag = "default";     // placement of every request and show
    std::string bTag = "bannertag";   // banner placement; no operation uses it
    std::string rTag = "rewaredtag";  // rewarded-video placement; no operation uses it
    static inline Ref<AdsManager> instance;
};
