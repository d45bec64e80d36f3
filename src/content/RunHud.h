// src/content/RunHud.h: the run's HUD canvas: counters, pause, second chance and game over.
#pragma once

class GameControll;
class GameObject;
class Scene;

struct RunHud {
    GameObject& canvas;  // carries GameControll
    GameControll& flow;
    GameObject& powerPanel;  // the power-up timers go in here
};

// Adds the HUD and its panels to the run scene, with GameControll wired to them. Button objects:
// "PauseButton"; on the pause panel "ContinueButton", "RestartButton", "MainMenuButton"; on the
// second-chance panel "SaveLifeButton"; on the game-over panel "RestartButton", "MainMenuButton",
// "VideoAdButton" and "RewardedAdButton" (one panel is up at a time, so a name finds the live one).
RunHud addRunHud(Scene& scene);

// Draws the pictures the HUD shows (its icons, the glow and the rays), so that building the HUD finds
// them made. Touches no scene: safe on a thread of its own.
void prepareRunHudPictures();
