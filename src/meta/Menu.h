// src/meta/Menu.h: the main menu: sound switch, upgrade store, quit prompt, and starting the run.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/SceneManager.h"
#include "platform/runtime/UI.h"
#include "platform/sound/Audio.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Menu : public Behaviour {
public:
    Ref<GameObject> mainPanel;
    Ref<GameObject> quitPanel;
    Ref<GameObject> achivementPanel;
    Ref<AudioSource> bAudio;
    Ref<GameObject> uMuteBtn;
    Ref<GameObject> muteBtn;
    Ref<GameObject> storeWindow;
    Ref<Text> coins;
    Ref<Image> magnetP, ShouseP, KoverP, dcP;
    Ref<Text> tMagnit, tShouses, tKover, tdoublecoin;
    Ref<GameObject> characterStore;
    Ref<GameObject> backgroundBar;
    Ref<Image> lineBar;
    Ref<Text> progressText;
    Ref<GameObject> playButton;

    // Addresses opened by `rate` and `privacypolicy` (settings menu.store_url and menu.privacy_url).
    std::string storeUrl;
    std::string privacyUrl;

    // Button operations.
    void Play();
    void Quit();
    void Mute();
    void uMute();
    void MagnetUp();
    void ShousUp();
    void KoverUp();
    void DoubleUp();
    void GoToMenu();
    void MoveScene(std::int32_t X);
    void privacypolicy();
    void rate();
    void ShowINTERTITIALVIDEO();
    void ShowREWARDED();

    void PowerUpdate();
    Routine StartGo();

    // Bar fill and price label of an upgrade level (levels 1..5; 0 shows an empty bar and "1000").
    static float levelFill(std::int32_t level);
    static const char* levelPrice(std::int32_t level);

protected:
    void Start() override;
    void Update() override;

private:
    // One upgrade: buys its next level when the balance covers it.
    void buyLevel(const char* key, std::int32_t& level);
    void showLevel(const char* key, std::int32_t& level, Image* bar, Text* label);

    std::int32_t magLevel = 0;
    std::int32_t botLevel = 0;
    std::int32_t koverLevel = 0;
    std::int32_t dcLevel = 0;
    std::shared_ptr<AsyncOperation> async;
};
