// src/content/Sounds.h: the game's sounds, synthesised in code: the effects the game plays by name,
// the menu's and the run's music and the run's three ambient loops.
//
// All clips are mono at 22050 Hz, the same every time, made on first use and shared after that.
// Loops wrap without a click: what rings past their end is folded back onto their start.
#pragma once

#include "flow/AudiosManager.h"
#include "platform/Audio.h"

#include <memory>
#include <string>
#include <vector>

namespace sounds {

// Every name the game plays, with its clip and volume, in the sound manager's order: "Coin",
// "Power", "Item", "Life", "Cop", "Swipe", "Jump", "Hit", "Zomb", "Push". "Cop" is the fifth record,
// which is the one whose clip the manager plays for "Cop".
std::vector<AudiosManager::SoundGroup> table();

// A looping clip and the volume its source should play it at.
struct Loop {
    std::shared_ptr<AudioClip> clip;
    float volume = 0;
};

Loop menuMusic();  // calm and bright, for the menu's background source
Loop runMusic();   // driving, for the run's background source
// The run's ambience for `rate1`, `rate2`, `rate3`: 1 city hum, 2 wind, 3 distant traffic. Any other
// number gives an empty Loop.
Loop ambience(int which);

// A clip by its name: an effect name of the table, or "MenuMusic", "RunMusic", "CityHum", "Wind",
// "Traffic". Made once and shared; an unknown name gives nothing.
std::shared_ptr<AudioClip> clip(const std::string& name);
// Every name clip() knows: the effects first, in table order, then the loops.
const std::vector<std::string>& names();
bool isLoop(const std::string& name);

// The samples of a clip, made afresh (for checking and for tools).
std::vector<float> render(const std::string& name);

}  // namespace sounds
