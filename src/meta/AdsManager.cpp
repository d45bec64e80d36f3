// Filled in with the advert bridge.
#include "meta/AdsManager.h"

#include "platform/Engine.h"

AdsManager* AdsManager::Instance() {
    return Engine::current ? Engine::current->scene().findObjectOfType<AdsManager>() : nullptr;
}
void AdsManager::ShowVideoInterstitial() {}
void AdsManager::ShowRewardedVideoInterstitial() {}
void AdsManager::ShowBanner() {}
void AdsManager::ShowStaticInterstitial() {}
void AdsManager::ShowRewardedVideoInterstitialWithUserId() {}
void AdsManager::HideBanner() {}
void AdsManager::DestroyBanner() {}
void AdsManager::muteadsound() {}
void AdsManager::OnClickInitialise() {}
void AdsManager::Loadallads() {}
