// src/content/Sounds.h: the game's sounds, synthesised in code: the effects the game plays by name
// and the ones beside them (the coin's streak, the power-ups' stings, layers and warning, the death,
// game over, the roll, the buttons), the music (scores, see Music.h) and the run's ambient loops.
//
// All clips are mono at 24 kHz, the same every time, made on first use and shared after that.
// Loops wrap without a click: what rings past their end is folded back onto their start.
#pragma once

#include "flow/AudiosManager.h"
#include "platform/sound/Audio.h"

#include <memory>
#include <string>
#include <vector>

namespace sounds {

// Every name the game plays, with its clip and volume, in the sound manager's order: "Coin",
// "Power", "Item", "Life", "Cop", "Swipe", "Jump", "Hit", "Zomb", "Push". "Cop" is the fifth record,
// which is the one whose clip the manager plays for "Cop".
std::vector<AudiosManager::SoundGroup> table();
constexpr size_t kTableNames = 10;

// The coin's streak: eight steps up a pentatonic scale, in the colour of what runs, two copies of
// each; at most three coins sound at once (the clips' family "Coin").
constexpr int kCoinSteps = 8;
constexpr int kMaxCoins = 3;
enum class CoinColour { Plain, Double, Magnet };
std::shared_ptr<AudioClip> coin(int step, CoinColour colour, int copy);

// The timed power-ups, and the sounds each has: its sting when taken, its quiet layer while it
// lasts, the warning of its last two seconds.
enum class PowerUp { Magnet, Fly, Plane, Boots, Star };
constexpr int kPowerUps = 5;
enum class PowerSound { Sting, Layer, Ending };
std::shared_ptr<AudioClip> powerUpClip(PowerUp kind, PowerSound sound);

// The other clips a name of the table may be played with (the run's voicing): the roll's for
// "Swipe", the power-ups' stings for "Power", the coin's steps share the name "Coin".
std::vector<std::string> voicesOf(const std::string& name);

// The volume a sound is played at (0 for a name clip() does not know).
float volumeOf(const std::string& name);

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

// A clip by its name: one of names(). Made once and shared; an unknown name gives nothing.
std::shared_ptr<AudioClip> clip(const std::string& name);
// Every name clip() knows: the effects first (the table's ten in its order, then the others), then
// the loops.
const std::vector<std::string>& names();
// Every name a maker is written for (makers() in Sounds.cpp), in no particular order: the same names
// as names(), which the content check holds them to.
std::vector<std::string> madeNames();
bool isLoop(const std::string& name);

// Lets go of the menu's music (its notes, 1.3 MB) once nothing but the menu's own source holds it:
// the run does not play it, and the menu makes it again (in some 20 ms) when it comes back.
void releaseMenuMusic();

// Makes every sound the run plays, ahead of it (another thread may do it while the menu waits).
void prepareRunSounds();

// The samples of a clip (a score's notes summed, dry), made afresh (for checking and for tools).
std::vector<float> render(const std::string& name);

}  // namespace sounds
