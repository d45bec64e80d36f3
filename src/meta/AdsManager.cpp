/*
 * Keeps adverts requested and shows them for the rest of the game through the engine's advert
 * service. Enabling the component subscribes its handlers to the service's events. Either outcome
 * of the configuration load then requests one advert of each kind. A banner appears on its own
 * when its event arrives, while the other kinds wait for a show call. Requests and shows share the
 * placement in mTag, and without an engine each operation quietly does nothing.
 */
#include "meta/AdsManager.h"

#include "platform/engine/Engine.h"
#include "platform/services/AdsService.h"

// The search runs only while the cached reference is empty, so a call made too early returns null
// and a later one looks again. Callers must check the result.
AdsManager* AdsManager::Instance() {
    if (!instance && Engine::current) instance = Engine::current->scene().findObjectOfType<AdsManager>();
    return instance.get();
}

// Goes through the engine of this object's own scene, not Engine::current as Instance() does. The
// result is null without an engine, so each caller tests it first.
AdsService* AdsManager::sdk() const {
    Engine* engine = scene().engine();
    return engine ? &engine->ads() : nullptr;
}

void AdsManager::Awake() {
    gameObject().setName("AdsManager");
    scene().keepOnLoad(gameObject());
}

// The SDK's thirteen events, subscribed while enabled.
void AdsManager::OnEnable() {
    AdsService* s = sdk();
    if (!s) return;
    // The handlers are registered under this as their key and capture it as a raw pointer.
    // OnDisable relies on that key to remove them.
    s->onConfigurationLoaded.subscribe(this, [this] { onConfigurationLoaded(); });
    s->onConfigurationFailedToLoad.subscribe(this, [this](const std::string& r) { onConfigurationFailedToLoad(r); });
    s->onAdAvailable.subscribe(this, [this](const AdEventInfo& e) { onAdAvailable(e); });
    s->onAdNotAvailable.subscribe(this, [this](const AdEventInfo& e) { onAdNotAvailable(e); });
    s->onAdRefreshed.subscribe(this, [this](const AdEventInfo& e) { onAdRefreshed(e); });
    s->onAdFailedToRefresh.subscribe(this, [this](const AdEventInfo& e) { onAdFailedToRefresh(e); });
    s->onAdWillDisplay.subscribe(this, [this](const AdEventInfo& e) { onAdWillDisplay(e); });
    s->onAdDidDisplay.subscribe(this, [this](const AdEventInfo& e) { onAdDidDisplay(e); });
    s->onAdFailedToDisplay.subscribe(this, [this](const AdEventInfo& e) { onAdFailedToDisplay(e); });
    s->onAdClicked.subscribe(this, [this](const AdEventInfo& e) { onAdClicked(e); });
    s->onAdClosed.subscribe(this, [this](const AdEventInfo& e) { onAdClosed(e); });
    s->onAdError.subscribe(this, [this](const AdEventInfo& e, const std::string& m) { onAdError(e, m); });
    s->onRewardedVideoValidated.subscribe(this, [this](const AdEventInfo& e, const AdReward& r) {
        onRewardedVideoValidated(e, r);
    });
}

// Must mirror OnEnable: an event added there and not removed here would keep a handler pointing at
// this component.
void AdsManager::OnDisable() {
    AdsService* s = sdk();
    if (!s) return;
    s->onConfigurationLoaded.unsubscribe(this);
    s->onConfigurationFailedToLoad.unsubscribe(this);
    s->onAdAvailable.unsubscribe(this);
    s->onAdNotAvailable.unsubscribe(this);
    s->onAdRefreshed.unsubscribe(this);
    s->onAdFailedToRefresh.unsubscribe(this);
    s->onAdWillDisplay.unsubscribe(this);
    s->onAdDidDisplay.unsubscribe(this);
    s->onAdFailedToDisplay.unsubscribe(this);
    s->onAdClicked.unsubscribe(this);
    s->onAdClosed.unsubscribe(this);
    s->onAdError.unsubscribe(this);
    s->onRewardedVideoValidated.unsubscribe(this);
}

// ---- shows ----

void AdsManager::ShowVideoInterstitial() {
    // When no video is ready the call is dropped: nothing is queued and no load is started.
    if (AdsService* s = sdk(); s && s->isVideoReady(mTag)) s->showVideo(mTag);
}

void AdsManager::ShowRewardedVideoInterstitial() {
    if (AdsService* s = sdk(); s && s->isRewardedVideoReady(mTag)) s->showRewardedVideo(mTag);
}

void AdsManager::ShowRequestedRewardedVideo() {
    // AskedBy::Player goes to both the readiness question and the show, so that both are judged as
    // the player's own request.
    if (AdsService* s = sdk(); s && s->isRewardedVideoReady(mTag, AskedBy::Player))
        s->showRewardedVideo(mTag, "", AskedBy::Player);
}

void AdsManager::ShowBanner() {
    if (AdsService* s = sdk(); s && s->isBannerReady(mTag)) s->showBanner(BannerPosition::Bottom, mTag);
}

void AdsManager::ShowStaticInterstitial() {
    if (AdsService* s = sdk(); s && s->isInterstitialReady(mTag)) s->showInterstitial(mTag);
}

void AdsManager::ShowRewardedVideoInterstitialWithUserId() {
    // Readiness is not asked here, so with nothing loaded the outcome is up to the service.
    if (AdsService* s = sdk()) s->showRewardedVideo(mTag, s->userId());
}

void AdsManager::HideBanner() {
    if (AdsService* s = sdk()) s->hideBanner(mTag);
}

void AdsManager::DestroyBanner() {
    if (AdsService* s = sdk()) s->destroyBanner(mTag);
}

void AdsManager::muteadsound() {
    if (AdsService* s = sdk()) s->setMuted(true);
}

void AdsManager::OnClickInitialise() {
    AdsService* s = sdk();
    if (!s) return;
    s->setMaxAdContentRating("MA");
    s->setAgeRestrictedUser(AdsConsent::True);
    s->setSubjectToUSPrivacy(AdsConsent::True);
    s->setUSPrivacy(AdsConsent::True);
    s->setAdvertiserTracking(AdsConsent::True);
    s->setSubjectToGDPR(AdsConsent::True);
    s->setConsent(AdsConsent::True);
}

// Only sends the requests; results come back later as events, and onAdAvailable puts up the
// banner.
void AdsManager::Loadallads() {
    AdsService* s = sdk();
    if (!s) return;
    s->loadInterstitial(mTag);
    s->loadVideo(mTag);
    s->loadRewardedVideo(mTag);
    s->requestBanner(mTag, BannerSize::Standard);
}

// ---- events ----

void AdsManager::onConfigurationLoaded() { Loadallads(); }

// Without a configuration the requests still go out; the SDK answers them as it can.
void AdsManager::onConfigurationFailedToLoad(const std::string& /*reason*/) { Loadallads(); }

void AdsManager::onAdAvailable(const AdEventInfo& e) {
    // Other kinds stop here, so a video that finishes loading never interrupts play by itself.
    if (e.kind != AdKind::Banner) return;
    if (AdsService* s = sdk(); s && s->isBannerReady(mTag)) s->showBanner(BannerPosition::Bottom, mTag);
}

void AdsManager::onAdClosed(const AdEventInfo& e) {
    // A closed interstitial has been used up, so the next is requested at once; closing any other
    // kind requests nothing here.
    if (e.kind != AdKind::Interstitial) return;
    if (AdsService* s = sdk()) s->loadInterstitial(mTag);
}

// Nothing to do for the others: failures and refreshes are not the game's business.
void AdsManager::onAdNotAvailable(const AdEventInfo&) {}
void AdsManager::onAdRefreshed(const AdEventInfo&) {}
void AdsManager::onAdFailedToRefresh(const AdEventInfo&) {}
void AdsManager::onAdWillDisplay(const AdEventInfo&) {}
void AdsManager::onAdDidDisplay(const AdEventInfo&) {}
void AdsManager::onAdFailedToDisplay(const AdEventInfo&) {}
void AdsManager::onAdClicked(const AdEventInfo&) {}
void AdsManager::onAdError(const AdEventInfo&, const std::string&) {}
// The reward is not read and no coins are credited here.
void AdsManager::onRewardedVideoValidated(const AdEventInfo&, const AdReward&) {}
