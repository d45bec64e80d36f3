// src/content/GameServicePanels.h: the game service as the player meets it: the leaders panel (the
// player's ten best runs and their dates), the achievements panel (the achievements of the
// settings, the unlocked ones marked with their date), the sign-in and sign-out buttons, and the
// reports of runs and unlocks to the local game service.
#pragma once

#include "platform/runtime/GameObject.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class Button;
class GameControll;
class GPSManager;
class Scene;

namespace gameservice {

// One achievement of the game service: its identifier's setting, its title and goal, and when the
// game unlocks it.
struct Achievement {
    const char* setting;  // "gps.achievement_big_bang"
    const char* title;    // "Big Bang"
    const char* goal;     // "Collect 50 bombs"
    std::function<bool()> reached;
    // The saved count it follows and its goal ("Bombs", 50); none for one seen in the run.
    const char* countKey = nullptr;
    std::int32_t target = 0;
};
std::span<const Achievement> achievements();
// The identifier of an achievement: its setting's value, or the setting's name without one.
std::string achievementId(const Achievement& a);
// The leaderboard's identifier, likewise.
std::string leaderboardId();

// Today's local date, "YYYY-MM-DD"; and such a date as the player reads it ("24 Dec 2026").
std::string today();
std::string dateText(const std::string& isoDate);

// Unlocks every achievement whose goal is reached; returns how many were new.
int reportAchievements();
// The score of a run of distance d as the game shows it (ten times the rounded distance).
std::int64_t runScore(float d);

// The run's report: the score and the unlocks once the run is over (its game over, or the player
// leaving it from the pause or the game-over panel), once a run; a second chance taken unlocks its
// achievement at once.
class RunReport : public Behaviour {
public:
    Ref<GameControll> flow;  // the run's game flow

protected:
    void LateUpdate() override;

private:
    int secondChancesSeen_ = 0;
    bool reported_ = false;
};

// The buttons of the game service on the missions window (LEADERS, ACHIEVEMENTS, SIGN OUT or
// SIGN IN) in a row over its BACK (beside it, on its side), and their two panels on `root` (the
// menu's canvas), each over the missions window with its own BACK. Signed in, the panels show the
// game service's lists; signed out, the lists kept on this device (the achievements' progress
// rather than their unlock dates) and a prompt to sign in.
void addGameService(Scene& s, GameObject& root, GameObject& window, GPSManager& gps);

}  // namespace gameservice
