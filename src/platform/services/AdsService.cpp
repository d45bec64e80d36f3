/*
 * Stands in for an advert network inside the game: load requests become timed entries in loads_,
 * shows change the overlay or the banner, and the outcomes go into queue_ as events. The frame
 * enters at two points. uiPhase, through the overlayInput hook, settles loads, reads the pointer
 * and delivers the queue; afterUpdates, through a component on the advert canvas, puts a pending
 * advert on screen and stops the clock. A full-screen advert thus goes from None to Pending in
 * showFullScreen, to Showing in afterUpdates and back to None in finishOverlay. initialize has to
 * come first: it builds the canvas, and load answers with an error until then.
 */
#include "platform/services/AdsService.h"

#include "platform/runtime/Input.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "platform/store/Settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

const char* adKindName(AdKind kind) {
    switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Video: return "video";
    case AdKind::RewardedVideo: return "rewarded video";
    }
    return "advert";
}

// Negative settings are clamped to 0, so -3 means no delay or no cap. The grace is read only on
// the first day and otherwise stays 0; fields not set here, such as videoSeconds, keep the
// defaults of AdsConfig.
AdsConfig adsConfigFrom(const Settings& settings, bool firstDay) {
    AdsConfig c;
    c.enabled = settings.flag("ads.enabled");
    c.loadDelaySeconds = std::max(0.0f, static_cast<float>(settings.number("ads.load_delay_s")));
    c.minIntervalSeconds = std::max(0.0f, static_cast<float>(settings.number("ads.min_interval_s")));
    if (firstDay) c.graceSeconds = std::max(0.0f, static_cast<float>(settings.number("ads.first_session_grace_s")));
    return c;
}

namespace {

// The advert canvas's layout, in CSS pixels: an advert has the device's sizes, whatever the game's
// UI does. A standard banner is 320 x 50, over a strip of its own across the bottom of the screen
// (above a home bar), which the game's UI keeps clear of.
constexpr Vector2 kBannerSize{320, 50};
// These offsets make a 48 x 48 button, 12 in from the top and right edges.
constexpr Vector2 kCloseMin{-60, -60}, kCloseMax{-12, -12};  // from the top right corner
constexpr int kSortOrder = 30000;                            // above every canvas of the game
// Slack added to times before they are compared, so that rounding in summed frame times does not
// make a limit pass one frame late.
constexpr float kEpsilon = 1e-5f;

bool contains(const Rect& r, Vector3 p) { return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height; }

// Brings the service into the after-update phase of the frame.
class AdsLayer : public Component {
public:
    explicit AdsLayer(AdsService& service) : service_(&service) {}

protected:
    // Running after the updates lets afterUpdates save the time scale the game has just set.
    void LateUpdate() override { service_->afterUpdates(); }

private:
    // Not owned: the service has to be alive whenever LateUpdate runs.
    AdsService* service_;
};

// Anchors and offsets of a UI object.
struct Place {
    // Anchors are fractions of the parent and offsets are distances from them: equal anchors give
    // a fixed size, {0, 0} to {1, 1} fills the parent.
    Vector2 anchorMin, anchorMax, offsetMin{0, 0}, offsetMax{0, 0};
};

GameObject& uiObject(Scene& scene, GameObject* parent, const char* name, Place p) {
    GameObject& o = scene.create(name, parent);
    o.add<UIRect>(p.anchorMin, p.anchorMax, p.offsetMin, p.offsetMax);
    return o;
}

Text& label(Scene& scene, GameObject& parent, const char* name, Place p, int size, std::string text) {
    GameObject& o = uiObject(scene, &parent, name, p);
    Text& t = o.add<Text>();
    t.text = std::move(text);
    t.fontSize = size;
    return t;
}

}  // namespace

AdsService::AdsService(Scene& scene, std::function<bool()>& overlayInput) : scene_(scene), overlayInput_(overlayInput) {
    // The hook holds this service's address, and the service keeps a reference to the hook, so the
    // hook must outlive the service for the destructor to clear it.
    overlayInput_ = [this] { return uiPhase(); };
    Screen::bannerStrip = 0;
}

AdsService::~AdsService() {
    overlayInput_ = nullptr;
    Screen::bannerStrip = 0;
}

// Called on show and hide and again in each uiPhase, so the strip follows changes of pixel ratio
// or safe inset.
void AdsService::placeBanner() {
    // The ratio is a divisor below, so zero, negative, infinite or NaN values fall back to 1.
    const float ratio = std::isfinite(Screen::pixelRatio) && Screen::pixelRatio > 0 ? Screen::pixelRatio : 1.0f;
    const float inset = std::max(0.0f, Screen::safeInsets.bottom) / ratio;  // CSS pixels
    // The strip is published in screen pixels. With a bottom inset of 102 pixels at ratio 3, the
    // inset is 34 CSS pixels and the strip (34 + 50) * 3 = 252 pixels.
    Screen::bannerStrip = bannerShowing() ? (inset + kBannerSize.y) * ratio : 0;
    if (auto* r = bannerObject_ ? bannerObject_->get<UIRect>() : nullptr) r->offsetMax.y = inset + kBannerSize.y;
}

double AdsService::now() const { return clock_ ? clock_() : Time::unscaledTime; }

// The grace is measured on the clock itself, the interval from the last show. With an interval of
// 60 and a show at 100, the next is allowed from 160. shownFullScreen_ keeps the initial 0 in
// lastFullScreenAt_ from counting as a show.
bool AdsService::capAllowsFullScreen() const {
    const double t = now() + kEpsilon;
    if (t < config_.graceSeconds) return false;
    return !shownFullScreen_ || t >= lastFullScreenAt_ + config_.minIntervalSeconds;
}

void AdsService::markRewardPaid() {
    // Works while the advert is still Pending, so it can follow the show call directly. Marking
    // before the show has no effect, because showFullScreen starts from a fresh Overlay.
    if (overlay_.state != Overlay::None && overlay_.kind == AdKind::RewardedVideo) overlay_.paysReward = true;
}

// ---- initialisation and loading ----

void AdsService::initialize() {
    // A repeated call neither builds a second canvas nor reports the configuration again.
    if (initialized_) return;
    initialized_ = true;
    makeCanvas();
    // The result is queued, not raised here, so a listener that subscribes right after this call
    // still hears it.
    if (config_.enabled) queue(Event::ConfigurationLoaded);
    else queue(Event::ConfigurationFailed, AdKind::Banner, {}, "adverts are switched off");
}

void AdsService::requestBanner(const std::string& tag, BannerSize /*size: one standard size*/) { load(AdKind::Banner, tag); }

void AdsService::load(AdKind kind, const std::string& tag) {
    if (!initialized_) {
        queue(Event::Error, kind, tag, "the advert service is not initialised");
        return;
    }
    auto it = loads_.find({kind, tag});
    // An existing entry is never restarted. A ready one is reported again at once; one on its way
    // keeps its timer, so two requests during one load share a single event. Clearing refresh
    // makes that event Available instead of Refreshed.
    if (it != loads_.end()) {
        if (it->second.ready) queue(Event::Available, kind, tag);
        else it->second.refresh = false;  // already on its way; now asked for by the game
        return;
    }
    startLoad(kind, tag, false);
}

void AdsService::startLoad(AdKind kind, const std::string& tag, bool refresh) {
    Load& l = loads_[{kind, tag}];
    l.ready = false;
    l.refresh = refresh;
    l.readyAt = now() + config_.loadDelaySeconds;
    // With no delay the entry is settled before this returns, so isReady can be true straight
    // after a load request, though the event still waits in the queue. The call may erase the
    // entry behind l, so l must not be used after it.
    if (config_.loadDelaySeconds <= 0) advanceLoads();
}

void AdsService::advanceLoads() {
    const double t = now() + kEpsilon;
    for (auto it = loads_.begin(); it != loads_.end();) {
        Load& l = it->second;
        const AdKind kind = it->first.first;
        const std::string& tag = it->first.second;
        // Ready entries stay in the map: a full-screen advert until it is shown, a banner until it
        // is destroyed.
        if (l.ready || t < l.readyAt) {
            ++it;
            continue;
        }
        // The switch is read when the load falls due, not when it was requested. Erasing the entry
        // lets a later request start afresh.
        if (!config_.enabled) {
            // tag refers to the key inside the map entry, so the event must take its copy before
            // the erase below.
            queue(l.refresh ? Event::RefreshFailed : Event::NotAvailable, kind, tag);
            it = loads_.erase(it);
            continue;
        }
        l.ready = true;
        queue(l.refresh ? Event::Refreshed : Event::Available, kind, tag);
        ++it;
    }
}

bool AdsService::isReady(AdKind kind, const std::string& tag, AskedBy by) const {
    auto it = loads_.find({kind, tag});
    if (it == loads_.end() || !it->second.ready) return false;
    // The cap holds back only full-screen adverts that the game asks for; banners and the player's
    // own requests need just a finished load.
    return kind == AdKind::Banner || by == AskedBy::Player || capAllowsFullScreen();
}

// ---- showing ----

void AdsService::showFullScreen(AdKind kind, const std::string& tag, const std::string& userId, AskedBy by) {
    // Not loaded, held back by the cap, or another advert pending or showing: all three end in the
    // same event, and the loaded advert is kept for a later try.
    if (!isReady(kind, tag, by) || overlay_.state != Overlay::None) {
        queue(Event::DisplayFailed, kind, tag);
        return;
    }
    loads_.erase({kind, tag});  // used up
    // The interval starts at the request, and a show the player asked for also moves it on.
    lastFullScreenAt_ = now();
    shownFullScreen_ = true;
    overlay_ = Overlay{};
    // Nothing is visible and the clock still runs until afterUpdates, which leaves the game the
    // rest of its updates to set its time scale.
    overlay_.state = Overlay::Pending;
    overlay_.kind = kind;
    overlay_.tag = tag;
    overlay_.userId = userId;
    queue(Event::WillDisplay, kind, tag);
}

void AdsService::afterUpdates() {
    if (overlay_.state == Overlay::Showing) {
        // The game set its clock going under the advert (a scene that loaded meanwhile started):
        // that is the time scale it gets back on close, and until then it stands still.
        if (Time::timeScale != 0) {
            overlay_.savedTimeScale = Time::timeScale;
            Time::timeScale = 0;
        }
        return;
    }
    if (overlay_.state != Overlay::Pending) return;
    // Whatever the game did to the clock in this frame is what it gets back on close.
    overlay_.state = Overlay::Showing;
    overlay_.savedTimeScale = Time::timeScale;
    Time::timeScale = 0;
    if (auto* o = overlayObject_.get()) o->setActive(true);
    // Fills the texts now, since the labels may still hold the words of the previous advert.
    refreshOverlayTexts();
    queue(Event::Displayed, overlay_.kind, overlay_.tag);
}

void AdsService::closeOverlay() {
    // Closing with nothing up does nothing, so a second close cannot queue a second Closed event.
    if (overlay_.state == Overlay::None) return;
    finishOverlay();
}

void AdsService::finishOverlay() {
    // Works from a copy, because overlay_ is reset before its kind, tag and times are used below.
    const Overlay o = overlay_;
    overlay_ = Overlay{};
    // An advert closed while still Pending never stopped the clock, so there is no saved scale to
    // give back.
    if (o.state == Overlay::Showing) Time::timeScale = o.savedTimeScale;
    if (auto* obj = overlayObject_.get()) obj->setActive(false);
    // Validation goes by the time watched; paysReward only changes the wording on screen. With
    // videoSeconds at 5, closing at 4.9 s earns nothing and closing at 5 s does. The event is
    // queued before Closed, so listeners hear of the reward first.
    if (o.kind == AdKind::RewardedVideo && o.elapsed + kEpsilon >= config_.videoSeconds) {
        queue(Event::RewardValidated, o.kind, o.tag);
    }
    queue(Event::Closed, o.kind, o.tag);
    if (o.kind == AdKind::Video || o.kind == AdKind::RewardedVideo) startLoad(o.kind, o.tag, true);
    // A finger still down on the close button must not land in the game when the advert goes.
    if (Input::GetMouseButton(0)) swallowUntilRelease_ = true;
}

void AdsService::showBanner(BannerPosition /*position: the strip is at the bottom*/, const std::string& tag) {
    if (!isReady(AdKind::Banner, tag)) {
        queue(Event::DisplayFailed, AdKind::Banner, tag);
        return;
    }
    // Showing the banner that is already up only places it again, without repeating the events.
    const bool wasShowing = bannerTag_ == tag;
    bannerTag_ = tag;
    if (auto* b = bannerObject_.get()) b->setActive(true);
    placeBanner();
    if (!wasShowing) {
        queue(Event::WillDisplay, AdKind::Banner, tag);
        queue(Event::Displayed, AdKind::Banner, tag);
    }
}

void AdsService::hideBanner(const std::string& tag) {
    if (bannerTag_ != tag) return;
    // The tag must be cleared before placeBanner runs, since bannerShowing reads it and the strip
    // drops to 0 only when it is empty. The load entry stays, so the same banner can be shown
    // again without a request.
    bannerTag_.clear();
    if (auto* b = bannerObject_.get()) b->setActive(false);
    placeBanner();
}

void AdsService::destroyBanner(const std::string& tag) {
    hideBanner(tag);
    // Forgets the load as well, so the next show of this tag needs a new requestBanner.
    loads_.erase({AdKind::Banner, tag});
}

// ---- the frame ----

bool AdsService::uiPhase() {
    placeBanner();
    // Loads and the pointer come before delivery, so their events go out in this same frame.
    advanceLoads();
    const bool took = handlePointer();
    refreshOverlayTexts();

    // Events raised while these are delivered wait for the next frame.
    std::vector<Queued> batch;
    // The swap also keeps the loop valid: handlers may call back into the service and grow queue_
    // while batch is being walked.
    batch.swap(queue_);
    for (const auto& q : batch) deliver(q);
    return took;
}

bool AdsService::handlePointer() {
    const bool down = Input::GetMouseButtonDown(0);
    const Vector2 pressAt = Input::pressPosition();  // where the press began, however far it moved on
    const Vector3 at{pressAt.x, pressAt.y, 0};

    if (overlay_.state == Overlay::Showing) {
        // Counts unscaled time, because the time scale is 0 while the advert shows.
        overlay_.elapsed += Time::unscaledDeltaTime;
        if (down) {
            if (contains(closeButtonArea(), at)) finishOverlay();
            else queue(Event::Clicked, overlay_.kind, overlay_.tag);
        }
        // The state is checked again because the press above may have closed the advert already;
        // finishing twice would queue a Closed event for an empty overlay.
        if (overlay_.state == Overlay::Showing && config_.autoCloseSeconds > 0 &&
            overlay_.elapsed + kEpsilon >= config_.autoCloseSeconds)
            finishOverlay();
        // Also runs in the frame that closes the advert, so the closing press does not reach the
        // game.
        Input::swallow();
        return true;
    }
    if (swallowUntilRelease_) {
        // The frame of the release is swallowed too; the game gets input again from the next one.
        if (!Input::GetMouseButton(0)) swallowUntilRelease_ = false;
        Input::swallow();
        return true;
    }
    if (bannerShowing() && down && contains(bannerArea(), at)) {
        queue(Event::Clicked, AdKind::Banner, bannerTag_);
        // If the press has already ended within this frame, there is no release to wait for.
        swallowUntilRelease_ = Input::GetMouseButton(0);
        Input::swallow();
        return true;
    }
    return false;
}

void AdsService::queue(Event event, AdKind kind, std::string tag, std::string message) {
    queue_.push_back({event, {kind, std::move(tag)}, std::move(message)});
}

void AdsService::deliver(const Queued& q) {
    switch (q.event) {
    case Event::ConfigurationLoaded: onConfigurationLoaded.raise(); break;
    case Event::ConfigurationFailed: onConfigurationFailedToLoad.raise(q.message); break;
    case Event::Available: onAdAvailable.raise(q.info); break;
    case Event::NotAvailable: onAdNotAvailable.raise(q.info); break;
    case Event::Refreshed: onAdRefreshed.raise(q.info); break;
    case Event::RefreshFailed: onAdFailedToRefresh.raise(q.info); break;
    case Event::WillDisplay: onAdWillDisplay.raise(q.info); break;
    case Event::Displayed: onAdDidDisplay.raise(q.info); break;
    case Event::DisplayFailed: onAdFailedToDisplay.raise(q.info); break;
    case Event::Clicked: onAdClicked.raise(q.info); break;
    case Event::Closed: onAdClosed.raise(q.info); break;
    case Event::Error: onAdError.raise(q.info, q.message); break;
    // The reward is read from the configuration at delivery, so a configure call made after the
    // video closed still counts.
    case Event::RewardValidated: onRewardedVideoValidated.raise(q.info, config_.reward); break;
    }
}

// ---- the placeholder adverts ----

static Rect areaOf(const Ref<GameObject>& o) {
    const UIRect* r = o ? o->get<UIRect>() : nullptr;
    // Without an object or a UIRect, as before initialisation, the result is a default Rect.
    return r ? r->screenRect() : Rect{};
}
Rect AdsService::closeButtonArea() const { return areaOf(closeObject_); }
Rect AdsService::bannerArea() const { return areaOf(bannerObject_); }

GameObject* AdsService::canvas() const { return canvas_.get(); }
GameObject* AdsService::overlayObject() const { return overlayObject_.get(); }
GameObject* AdsService::bannerObject() const { return bannerObject_.get(); }

void AdsService::makeCanvas() {
    if (canvas_) return;
    Scene& scene = scene_;
    GameObject& root = scene.create("AdsCanvas");
    Canvas& canvas = root.add<Canvas>();
    canvas.cssUnits = true;
    canvas.sortOrder = kSortOrder;
    root.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    // Sits on the root, which stays active, and not on the overlay, which starts inactive and is
    // switched on by this component's own call to afterUpdates.
    root.add<AdsLayer>(*this);
    // The canvas has to survive scene changes, since it is built once and an advert may be up
    // while a scene loads.
    scene.keepOnLoad(root);
    canvas_ = &root;

    GameObject& overlay = uiObject(scene, &root, "AdOverlay", Place{{0, 0}, {1, 1}});
    Image& back = overlay.add<Image>();
    back.color = {0.07f, 0.07f, 0.1f, 1};
    back.raycastTarget = true;
    label(scene, overlay, "AdTitle", Place{{0, 0.55f}, {1, 0.65f}}, 40, "ADVERT");
    kindText_ = &label(scene, overlay, "AdKind", Place{{0, 0.47f}, {1, 0.53f}}, 22, "");
    timerText_ = &label(scene, overlay, "AdTimer", Place{{0, 0.38f}, {1, 0.44f}}, 18, "");
    GameObject& close = uiObject(scene, &overlay, "AdCloseButton", Place{{1, 1}, {1, 1}, kCloseMin, kCloseMax});
    Image& closeImage = close.add<Image>();
    closeImage.color = {0.85f, 0.85f, 0.88f, 1};
    // Half of the button's 48, which makes it round.
    closeImage.cornerRadius = 24;
    label(scene, close, "Label", Place{{0, 0}, {1, 1}}, 28, "X").color = Color::black();
    overlay.setActive(false);
    overlayObject_ = &overlay;
    closeObject_ = &close;

    // The banner: its strip, and on it the advert itself, as a network's test banner looks.
    GameObject& banner = uiObject(scene, &root, "AdBanner", Place{{0, 0}, {1, 0}, {0, 0}, {0, kBannerSize.y}});
    Image& strip = banner.add<Image>();
    strip.color = {0.05f, 0.06f, 0.09f, 1};
    strip.raycastTarget = true;
    const Vector2 half = kBannerSize * 0.5f;
    // Hangs from the strip's top edge, 160 to either side of the centre and 50 down, so when the
    // strip grows by the inset the advert stays above the home bar.
    GameObject& creative = uiObject(scene, &banner, "Creative",
                                    Place{{0.5f, 1}, {0.5f, 1}, {-half.x, -kBannerSize.y}, {half.x, 0}});
    creative.add<Image>().color = {0.97f, 0.97f, 0.98f, 1};
    GameObject& badge = uiObject(scene, &creative, "Badge", Place{{0, 1}, {0, 1}, {4, -20}, {28, -4}});
    Image& badgeBox = badge.add<Image>();
    badgeBox.color = {0.98f, 0.74f, 0.18f, 1};
    badgeBox.cornerRadius = 3;
    Text& ad = label(scene, badge, "Label", Place{{0, 0}, {1, 1}}, 12, "Ad");
    ad.color = {0.15f, 0.12f, 0.05f, 1};
    ad.outline = false;
    // The text starts at 34, clear of the badge that ends at 28.
    Text& line = label(scene, creative, "Label", Place{{0, 0}, {1, 1}, {34, 0}, {-8, 0}}, 14, "A sample banner advert");
    line.color = {0.20f, 0.22f, 0.28f, 1};
    line.outline = false;
    banner.setActive(false);
    bannerObject_ = &banner;
}

void AdsService::refreshOverlayTexts() {
    if (overlay_.state != Overlay::Showing) return;
    if (auto* t = kindText_.get()) {
        switch (overlay_.kind) {
        case AdKind::Interstitial: t->text = "Interstitial advert"; break;
        case AdKind::Video: t->text = "Video advert"; break;
        case AdKind::RewardedVideo: t->text = overlay_.paysReward ? "Rewarded video" : "Video advert"; break;
        case AdKind::Banner: t->text.clear(); break;
        }
    }
    if (auto* t = timerText_.get()) {
        const float left = config_.videoSeconds - overlay_.elapsed;
        // Rounds up, so 4.2 s left reads 5 and 0 appears only once the full time has run. The
        // upper limit keeps a huge videoSeconds within the range of int.
        const int seconds = left > 0 ? static_cast<int>(std::ceil(std::min(left, 1e6f))) : 0;
        switch (overlay_.kind) {
        case AdKind::Video: t->text = seconds > 0 ? fmt::format("Video ends in {} s", seconds) : "Video finished"; break;
        // Only a video that pays something says it does.
        case AdKind::RewardedVideo:
            if (overlay_.paysReward) t->text = seconds > 0 ? fmt::format("Reward in {} s", seconds) : "Reward earned";
            else t->text = seconds > 0 ? fmt::format("Video ends in {} s", seconds) : "Video finished";
            break;
        default: t->text.clear(); break;
        }
    }
}
