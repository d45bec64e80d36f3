#include "content/RunSounds.h"

#include "content/Music.h"
#include "flow/GameControll.h"
#include "pickups/PickupState.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "run/Controller.h"

#include <algorithm>
#include <cmath>

namespace sounds {
namespace {

// Where a one-shot of the game's own plays: where the manager plays the names.
Vector3 listener() {
    const Camera* camera = Camera::main();
    return camera ? camera->gameObject().position() : Vector3(0, 0, 0);
}

void playNamed(const std::string& name, float pan = 0) {
    AudioSource::PlayClipAtPoint(clip(name), listener(), volumeOf(name), {pan, 0});
}

// Whether each power-up runs, and the seconds it has left.
std::pair<bool, float> powerState(PowerUp kind) {
    switch (kind) {
    case PowerUp::Magnet: return {Controller::iMagnet, Controller::magnetTime - Controller::cM};
    case PowerUp::Fly: return {Controller::iFly, Controller::flyTime + 3.1f - Controller::cF};
    case PowerUp::Plane: return {Controller::iPlane, 18.1f - Controller::pl};
    case PowerUp::Boots: return {Controller::doubleJump, Controller::doubleJumpTime - Controller::cJ};
    case PowerUp::Star: return {PickupState::doubleCoin, Controller::doubleCoinTime - PickupState::cointimer};
    }
    return {false, 0};
}

}  // namespace

void installButtonClicks() {
    Button::tapped = [](bool enabled) {
        const AudiosManager* m = AudiosManager::instance;
        if (!m || !m->soundOn()) return;
        playNamed(enabled ? "Click" : "ClickOff");
    };
}

void RunSounds::Start() {
    runner_ = scene().findObjectOfType<Controller>();
    flow_ = scene().findObjectOfType<GameControll>();
    for (int k = 0; k < kPowerUps; ++k) {
        AudioSource& s = gameObject().add<AudioSource>();
        s.clip = powerUpClip(PowerUp(k), PowerSound::Layer);
        s.volume = volumeOf(s.clip ? s.clip->name : "");
        s.loop = true;
        s.mute = true;
        s.fade = 0.25f;
        s.playOnAwake = true;  // unheard until the power-up runs
        powers_[size_t(k)].layer = s;
    }
    AudioSource& over = gameObject().add<AudioSource>();
    over.clip = clip("GameOverLoop");
    over.volume = volumeOf("GameOverLoop");
    over.loop = true;
    over.ducked = true;
    over.fade = 1.0f;
    overLoop_ = over;
    if (manager) {
        if (manager->sourcebg) manager->sourcebg->layers = runLayers(Controller::speed);
        manager->voicing = [this](const std::string& name, AudiosManager::Voicing& v) { voice(name, v); };
    }
    look();
}

void RunSounds::OnDestroy() {
    if (manager) manager->voicing = nullptr;
}

bool RunSounds::heard() const { return manager && manager->soundOn(); }

float RunSounds::lanePan() const {
    if (!runner_) return 0;
    const float spacing = runner_->swipeDistance > 0 ? runner_->swipeDistance : 2;
    return std::clamp(runner_->gameObject().position().x / spacing, -1.0f, 1.0f) * 0.3f;
}

// What the next frame's names are told against.
void RunSounds::look() {
    for (int k = 0; k < kPowerUps; ++k) {
        const auto [on, left] = powerState(PowerUp(k));
        Power& p = powers_[size_t(k)];
        if (!on || left > p.left + 0.01f) p.warned = false;  // ended, or lengthened
        p.on = on;
        p.left = left;
    }
    lane_ = runner_ ? runner_->curPosition : 0;
}

void RunSounds::voice(const std::string& name, AudiosManager::Voicing& v) {
    const float pan = lanePan();
    v.placing.pan = pan;
    if (name == "Coin") {
        // Up the scale through a streak; back to its foot after a gap. Coins of one frame start a
        // little apart, on other steps, never in phase.
        if (clock_ - lastCoin_ > kStreakGap) step_ = 0;
        if (coinFrame_ == frame_) ++coinsThisFrame_;
        else coinsThisFrame_ = 0;
        coinFrame_ = frame_;
        lastCoin_ = clock_;
        const CoinColour colour = PickupState::doubleCoin ? CoinColour::Double
                                  : Controller::iMagnet   ? CoinColour::Magnet
                                                          : CoinColour::Plain;
        v.clip = coin(step_, colour, copy_);
        copy_ ^= 1;
        v.placing.delay = kSameFrameSpacing * float(coinsThisFrame_);
        step_ = std::min(step_ + 1, kCoinSteps - 1);
    } else if (name == "Swipe") {
        // A lane change moves the target lane; a roll or a drop does not, and whooshes low.
        const float target = runner_ ? runner_->curPosition : 0;
        if (target == lane_) {
            v.clip = clip("Roll");
            v.volume = volumeOf("Roll");
        } else {
            const float spacing = runner_ && runner_->swipeDistance > 0 ? runner_->swipeDistance : 2;
            v.placing.pan = std::clamp(target / spacing, -1.0f, 1.0f) * 0.35f;
            lane_ = target;
        }
    } else if (name == "Power") {
        // The power-up that has just started, or been lengthened, since the frame began.
        for (int k = 0; k < kPowerUps; ++k) {
            const auto [on, left] = powerState(PowerUp(k));
            const Power& p = powers_[size_t(k)];
            if (on && (!p.on || left > p.left + 0.01f)) {
                v.clip = powerUpClip(PowerUp(k), PowerSound::Sting);
                v.volume = volumeOf(v.clip->name);
                v.placing.pan = 0;
                break;
            }
        }
    } else if (name == "Hit") {
        v.placing.pan = pan * 1.5f;
    }
}

void RunSounds::Update() {
    clock_ += Time::deltaTime;
    ++frame_;
    const bool on = heard();
    if (manager && manager->sourcebg) {
        AudioSource& music = *manager->sourcebg;
        if (musicVolume_ < 0) musicVolume_ = music.volume;
        music.layers = runLayers(Controller::speed);
        music.volume = musicVolume_ * runLayersVolume(music.layers);
    }

    // The death: a sting of its own over the side bump's clip, the music fading under it.
    if (Controller::iDie && !dead_ && on) playNamed("Death");
    dead_ = Controller::iDie;

    // Game over: a jingle, and a quiet loop under it until the player leaves.
    const bool over = flow_ && flow_->GameOverPanel && flow_->GameOverPanel->activeSelf();
    if (over && !over_ && on) {
        playNamed("GameOver");
        overIn_ = kLoopAfterJingle;
    }
    if (over && overIn_ > 0 && (overIn_ -= Time::unscaledDeltaTime) <= 0 && overLoop_) {
        // In from silence over the source's fade.
        overLoop_->mute = true;
        overLoop_->Play();
        overLoop_->setMute(false);
    }
    over_ = over;

    // The power-ups' layers while they last, and a warning in their last seconds.
    const bool alive = on && !Controller::iDie && !over;
    for (int k = 0; k < kPowerUps; ++k) {
        const auto [running, left] = powerState(PowerUp(k));
        Power& p = powers_[size_t(k)];
        if (p.layer) p.layer->setMute(!(alive && running));
        if (alive && running && left <= kWarning && left > 0 && !p.warned) {
            p.warned = true;
            AudioSource::PlayClipAtPoint(powerUpClip(PowerUp(k), PowerSound::Ending), listener(), volumeOf("PowerEnding"));
        }
    }
    look();
}

}  // namespace sounds
