// src/content/Music.h: the game's music, written as scores (AudioScore) of notes made with the
// sound kit, so that minutes of music cost only the few seconds of notes they are made of.
//
// The run: A minor at 140 beats a minute, 76 bars (an intro heard once, then A, B, a break, A and B
// again: two minutes before it repeats), in layers the run lets in as its speed steps up. The menu:
// C major at 100 beats a minute, 20 bars (48 s). Game over: a slow, quiet loop of 24 s.
#pragma once

#include "platform/sound/Audio.h"

#include <memory>

namespace sounds {

std::shared_ptr<AudioClip> runScore();
std::shared_ptr<AudioClip> menuScore();
std::shared_ptr<AudioClip> gameOverScore();

// The run music's layers, 0 up to 3: the beat, bass and stabs; hats, crashes and the lead; the
// arpeggio and the pad; the counter-melody and the fills.
constexpr int kRunLayers = 4;
// How many of them are heard at a run speed: two at the start, all four after four speed steps.
int runLayers(float speed);
// The run music's volume with that many layers, of its volume with two: the music thickens as it
// builds rather than growing louder, so that the effects stay over it.
float runLayersVolume(int layers);

// The notes of a score summed as one mono buffer, dry (no room, no echo), over its length:
// for checking and for tools.
std::vector<float> renderDry(const AudioScore& score);

}  // namespace sounds
