/*
 * Links the shop's reward button to the advert service: Request() notes in awaiting_ that its own
 * video is up, and the validation event uses that note to start the shop's ADFinish(). The
 * subscriptions last from OnEnable() to OnDisable().
 */
#include "meta/ShopRewardAd.h"

#include "meta/AdsManager.h"
#include "platform/engine/Engine.h"
#include "platform/services/AdsService.h"

void ShopRewardAd::Request() {
    auto* ads = AdsManager::Instance();
    if (!ads || !Engine::current || awaiting_) return;
    AdsService& service = Engine::current->ads();
    const bool before = service.overlayShowing();
    ads->ShowRequestedRewardedVideo();
    // The request put a video up only if none was up before and one is now.
    awaiting_ = !before && service.overlayShowing() && service.overlayKind() == AdKind::RewardedVideo;
    if (awaiting_) service.markRewardPaid();
}

void ShopRewardAd::OnEnable() {
    if (!Engine::current) return;
    AdsService& service = Engine::current->ads();
    service.onRewardedVideoValidated.subscribe(this, [this](const AdEventInfo&, const AdReward&) {
        if (!awaiting_) return;
        // Cleared before the bonus starts, so a second validation for the same video pays nothing.
        // The close event then finds nothing left to cancel.
        awaiting_ = false;
        if (shop) shop->startRoutine(shop->ADFinish());
    });
    service.onAdClosed.subscribe(this, [this](const AdEventInfo& e) {
        if (e.kind == AdKind::RewardedVideo) awaiting_ = false;
    });
}

void ShopRewardAd::OnDisable() {
    if (!Engine::current) return;
    Engine::current->ads().onRewardedVideoValidated.unsubscribe(this);
    Engine::current->ads().onAdClosed.unsubscribe(this);
}
