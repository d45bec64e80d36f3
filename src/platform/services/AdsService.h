// src/platform/services/AdsService.h: the advertising SDK, served by a local advert service.
//
// No advert network is reached: adverts "load" on a timer and show as placeholders drawn by the
// game's own UI. The operations and events are the ones an advertising SDK gives a game:
//
//   initialise -> configuration loaded (or failed) -> load per kind and tag -> available (or not)
//   show -> will display -> displayed -> [clicked] -> [rewarded video validated] -> closed
//
// An interstitial, video or rewarded video covers the whole screen with a close button. While it is
// up it takes all input and the game stands still (time scale 0); closing it gives the game back the
// time scale it had. The banner is a standard 320 x 50 advert on a strip of its own across the
// bottom of the screen: while it shows, Screen::bannerStrip tells the game's UI to keep above it,
// and presses on the strip are the banner's. Both are UI objects on a canvas the service keeps on
// top of everything, laid out in CSS pixels.
//
// Events are queued and delivered on the main thread in the ui phase of the frame, before the
// buttons; an event raised by a handler is delivered in the next frame. Time here is unscaled frame
// time: adverts load and play while the game is frozen.
#pragma once

#include "platform/core/Math.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Render.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Scene;
class GameObject;
class Settings;
class Text;

enum class AdKind { Banner, Interstitial, Video, RewardedVideo };
const char* adKindName(AdKind kind);

// Who asks for a full-screen advert: the game at one of its own points (a pause, a game over, PLAY),
// which the cap holds back, or the player tapping for a video of their own accord (the shop's free
// gold), which needs only the advert to be ready.
enum class AskedBy { Game, Player };

// A privacy or consent answer.
enum class AdsConsent { Unknown, False, True };

enum class BannerSize { Standard };
enum class BannerPosition { Bottom, Top };

// What an advert event is about.
struct AdEventInfo {
    AdKind kind = AdKind::Banner;
    std::string tag;
};

struct AdReward {
    std::string name = "reward";
    int amount = 1;
};

struct AdsConfig {
    bool enabled = true;         // off: the configuration fails to load and no advert is ever ready
    float loadDelaySeconds = 0;  // from a load request until the advert is ready; 0: ready at once
    float videoSeconds = 5;      // how long a video plays; a rewarded one closed after that was watched
    float autoCloseSeconds = 0;  // > 0: a full-screen advert closes itself after this long
    std::string userId = "local-player";
    AdReward reward;
    // The cap on the full-screen adverts (interstitial, video, rewarded video) the game pushes, as a
    // player can live with them: one per minIntervalSeconds, counted from the last one shown (one the
    // player asked for too), and none while the session clock is below graceSeconds. Asked for
    // sooner, the service answers "not ready". 0: no cap. What the player asks for is never capped.
    float minIntervalSeconds = 0;
    float graceSeconds = 0;
};
// The shipped settings ads.enabled, ads.load_delay_s and ads.min_interval_s; the player closes
// adverts. The grace ads.first_session_grace_s holds only on a new player's first day.
AdsConfig adsConfigFrom(const Settings& settings, bool firstDay);

// One SDK event: listeners subscribe under a key and unsubscribe by the same key.
template <class... Args>
class AdsEvent {
public:
    using Handler = std::function<void(Args...)>;

    void subscribe(const void* key, Handler handler) { handlers_.push_back({key, nextId_++, std::move(handler)}); }
    void unsubscribe(const void* key) {
        std::erase_if(handlers_, [key](const Entry& e) { return e.key == key; });
    }
    std::size_t listenerCount() const { return handlers_.size(); }

    // Calls every listener subscribed now; one that unsubscribes meanwhile is not called.
    void raise(Args... args) {
        std::vector<std::uint64_t> ids;
        for (const auto& e : handlers_) ids.push_back(e.id);
        for (std::uint64_t id : ids) {
            for (const auto& e : handlers_) {
                if (e.id != id) continue;
                Handler h = e.handler;  // the handler may unsubscribe itself
                h(args...);
                break;
            }
        }
    }

private:
    struct Entry {
        const void* key;
        std::uint64_t id;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    std::uint64_t nextId_ = 1;
};

class AdsService {
public:
    // Draws its overlay in `scene` and takes the frame's pointer input through `overlayInput`, the
    // engine's hook for it (set while the service lives).
    AdsService(Scene& scene, std::function<bool()>& overlayInput);
    ~AdsService();
    AdsService(const AdsService&) = delete;
    AdsService& operator=(const AdsService&) = delete;

    void configure(const AdsConfig& config) { config_ = config; }
    const AdsConfig& config() const { return config_; }
    // The clock of loads and the cap, in seconds: the engine's unscaled time unless
    // one is given (tests).
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // Whether the cap lets a full-screen advert the game pushes show now.
    bool capAllowsFullScreen() const;
    // The rewarded video on screen (or about to be) pays a reward when watched to the end: its
    // placeholder says so. Called by whoever pays, right after asking for the video.
    void markRewardPaid();

    // Initialisation with the service's own configuration; reports configuration loaded or failed.
    void initialize();
    bool initialized() const { return initialized_; }

    // Privacy and consent.
    struct Privacy {
        std::string maxAdContentRating;
        AdsConsent ageRestrictedUser = AdsConsent::Unknown;
        AdsConsent subjectToUSPrivacy = AdsConsent::Unknown;
        AdsConsent usPrivacy = AdsConsent::Unknown;
        AdsConsent advertiserTracking = AdsConsent::Unknown;
        AdsConsent subjectToGDPR = AdsConsent::Unknown;
        AdsConsent consent = AdsConsent::Unknown;
    };
    void setMaxAdContentRating(std::string rating) { privacy_.maxAdContentRating = std::move(rating); }
    void setAgeRestrictedUser(AdsConsent v) { privacy_.ageRestrictedUser = v; }
    void setSubjectToUSPrivacy(AdsConsent v) { privacy_.subjectToUSPrivacy = v; }
    void setUSPrivacy(AdsConsent v) { privacy_.usPrivacy = v; }
    void setAdvertiserTracking(AdsConsent v) { privacy_.advertiserTracking = v; }
    void setSubjectToGDPR(AdsConsent v) { privacy_.subjectToGDPR = v; }
    void setConsent(AdsConsent v) { privacy_.consent = v; }
    const Privacy& privacy() const { return privacy_; }

    void setMuted(bool on) { muted_ = on; }
    bool muted() const { return muted_; }

    // Loading. Each reports available or not available for its kind and tag.
    void loadInterstitial(const std::string& tag) { load(AdKind::Interstitial, tag); }
    void loadVideo(const std::string& tag) { load(AdKind::Video, tag); }
    void loadRewardedVideo(const std::string& tag) { load(AdKind::RewardedVideo, tag); }
    void requestBanner(const std::string& tag, BannerSize size = BannerSize::Standard);

    // Loaded, and (for the game's own adverts) let through by the cap.
    bool isReady(AdKind kind, const std::string& tag, AskedBy by = AskedBy::Game) const;
    bool isInterstitialReady(const std::string& tag) const { return isReady(AdKind::Interstitial, tag); }
    bool isVideoReady(const std::string& tag) const { return isReady(AdKind::Video, tag); }
    bool isRewardedVideoReady(const std::string& tag, AskedBy by = AskedBy::Game) const {
        return isReady(AdKind::RewardedVideo, tag, by);
    }
    bool isBannerReady(const std::string& tag) const { return isReady(AdKind::Banner, tag); }

    // Showing. A full-screen advert is used up by showing it; videos and rewarded videos load
    // their next one by themselves after closing (reported as refreshed), interstitials do not.
    // A show with nothing ready, or while another advert covers the screen, reports display failed.
    void showInterstitial(const std::string& tag) { showFullScreen(AdKind::Interstitial, tag, "", AskedBy::Game); }
    void showVideo(const std::string& tag) { showFullScreen(AdKind::Video, tag, "", AskedBy::Game); }
    void showRewardedVideo(const std::string& tag, const std::string& userId = "", AskedBy by = AskedBy::Game) {
        showFullScreen(AdKind::RewardedVideo, tag, userId, by);
    }
    void showBanner(BannerPosition position, const std::string& tag);
    void hideBanner(const std::string& tag);
    void destroyBanner(const std::string& tag);
    const std::string& userId() const { return config_.userId; }

    // What is on screen.
    bool overlayShowing() const { return overlay_.state != Overlay::None; }
    AdKind overlayKind() const { return overlay_.kind; }
    const std::string& overlayUserId() const { return overlay_.userId; }
    bool bannerShowing() const { return !bannerTag_.empty(); }
    // The close button of the full-screen advert, as a tap on it.
    void closeOverlay();
    // Where the close button and the banner strip are on the screen, in pixels (y up).
    Rect closeButtonArea() const;
    Rect bannerArea() const;
    // The UI objects: the canvas, and the advert and banner on it (nothing before initialisation).
    GameObject* canvas() const;
    GameObject* overlayObject() const;
    GameObject* bannerObject() const;

    // The events.
    AdsEvent<> onConfigurationLoaded;
    AdsEvent<const std::string&> onConfigurationFailedToLoad;  // with the reason
    AdsEvent<const AdEventInfo&> onAdAvailable;
    AdsEvent<const AdEventInfo&> onAdNotAvailable;
    AdsEvent<const AdEventInfo&> onAdRefreshed;
    AdsEvent<const AdEventInfo&> onAdFailedToRefresh;
    AdsEvent<const AdEventInfo&> onAdWillDisplay;
    AdsEvent<const AdEventInfo&> onAdDidDisplay;
    AdsEvent<const AdEventInfo&> onAdFailedToDisplay;
    AdsEvent<const AdEventInfo&> onAdClicked;
    AdsEvent<const AdEventInfo&> onAdClosed;
    AdsEvent<const AdEventInfo&, const std::string&> onAdError;  // with the message
    AdsEvent<const AdEventInfo&, const AdReward&> onRewardedVideoValidated;

    // Frame work, called by the frame loop's hooks: the ui phase (input, timers, events; returns true
    // when the adverts took this frame's pointer) and the end of the updates (a new advert freezes
    // the game there, so the time scale it saves is the one the game set in that frame).
    bool uiPhase();
    void afterUpdates();

private:
    struct Load {
        bool ready = false;
        bool refresh = false;  // loaded by the service itself after a show: reported as refreshed
        double readyAt = 0;    // unscaled time
    };
    struct Overlay {
        enum State { None, Pending, Showing } state = None;
        AdKind kind = AdKind::Interstitial;
        std::string tag, userId;
        float elapsed = 0;  // unscaled seconds on screen
        float savedTimeScale = 1;
        bool paysReward = false;  // someone pays a reward for watching this one to the end
    };
    enum class Event {
        ConfigurationLoaded,
        ConfigurationFailed,
        Available,
        NotAvailable,
        Refreshed,
        RefreshFailed,
        WillDisplay,
        Displayed,
        DisplayFailed,
        Clicked,
        Closed,
        Error,
        RewardValidated
    };
    struct Queued {
        Event event;
        AdEventInfo info;
        std::string message;
    };

    void load(AdKind kind, const std::string& tag);
    void startLoad(AdKind kind, const std::string& tag, bool refresh);
    void showFullScreen(AdKind kind, const std::string& tag, const std::string& userId, AskedBy by);
    void finishOverlay();
    void queue(Event event, AdKind kind = AdKind::Banner, std::string tag = {}, std::string message = {});
    void deliver(const Queued& q);
    void advanceLoads();
    bool handlePointer();
    void makeCanvas();
    // The banner's strip: its height on the screen (Screen::bannerStrip) while it shows.
    void placeBanner();
    void refreshOverlayTexts();
    double now() const;

    Scene& scene_;
    std::function<bool()>& overlayInput_;
    AdsConfig config_;
    std::function<double()> clock_;
    double lastFullScreenAt_ = 0;
    bool shownFullScreen_ = false;
    Privacy privacy_;
    bool initialized_ = false;
    bool muted_ = false;
    std::map<std::pair<AdKind, std::string>, Load> loads_;
    std::vector<Queued> queue_;
    Overlay overlay_;
    std::string bannerTag_;  // the banner on screen, if any
    bool swallowUntilRelease_ = false;
    Ref<GameObject> canvas_, overlayObject_, bannerObject_, closeObject_;
    Ref<Text> kindText_, timerText_;
};
