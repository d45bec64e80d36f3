// src/run/RunTuning.h: the numbers that make a run play as it does, in one place: the speeds and their
// steps, the lanes, the jump and gravity, the roll, the rides' heights and times, and what a coin is
// worth. The controller, the pickups, the track's content and the bot read them from here, and the
// tests and the passability proof make their expectations from them.
#pragma once

#include <cstdint>

namespace tuning {

// Speed. A run starts at startSpeed; each time Distance passes the next step distance (firstStep, then
// twice the one before) the speed gains speedStep, never going above topSpeed.
inline constexpr float startSpeed = 3.5f;
inline constexpr float speedStep = 0.4f;
inline constexpr float topSpeed = 30;
inline constexpr float firstStep = 2.5f;
// The forward velocity is 2 x speed x the bonus: rideBonus during a ride, else 1.
inline constexpr int rideBonus = 2;

// The Distance a frame adds: a twelfth of the way covered along the street.
constexpr float distanceGained(float speed, int bonus, float dt) { return dt * (speed * 0.5f * float(bonus) / 3); }

// Lanes: at -laneWidth, 0 and +laneWidth; the runner closes laneFollowRate x the frame time of the gap
// to its lane each frame.
inline constexpr float laneWidth = 2;
inline constexpr float laneFollowRate = 9;

// Jump and gravity, in units per second (squared).
inline constexpr float jumpVelocity = 10;  // a jump's upward velocity, and a ride's climb
inline constexpr float gravity = 30;
inline constexpr float planeLandingGravity = 22;  // from the plane ride's descent until the ground
inline constexpr int fastDropGravity = 5;         // gravity's multiplier after a roll asked for in the air
inline constexpr float jumpGuard = 0.3f;          // seconds before a jump can land

// Seconds a roll lasts.
inline constexpr float rollTime = 0.55f;

// Rides: the runner climbs until it is levelOffHeight high and cruises at cruiseHeight. The fly ride
// descends flyDescent seconds after its duration and ends flyEnd seconds after it; the plane ride
// descends at planeDescent and ends at planeEnd, whatever the upgrades.
inline constexpr float levelOffHeight = 10;
inline constexpr float cruiseHeight = 11;
inline constexpr float flyDescent = 3;
inline constexpr float flyEnd = 3.1f;
inline constexpr float planeDescent = 18;
inline constexpr float planeEnd = 18.1f;

// What a coin adds to the run's count (twice that under double coins).
inline constexpr std::int32_t coinValue = 1;

}  // namespace tuning
