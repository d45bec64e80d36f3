// src/pickups/GPS.h: identifiers of the outside game service's leaderboard and achievements.
//
// The identifiers belong to the deployment and live in the settings (gps.*); no operation of the game
// uses them. Each reads as the empty text when the program runs without settings.
#pragma once

#include <string>

class GPS {
public:
    static std::string leaderboard_top_craglane();
    static std::string achievement_treasure_chest();
    static std::string achievement_big_bang();
    static std::string achievement_diamond_pickaxe();
    static std::string achievement_watermelons_harvest();
    static std::string achievement_birthday();
    static std::string achievement_savior();
    static std::string achievement_chickens_paty();
    static std::string achievement_crafting_warrior();
};
