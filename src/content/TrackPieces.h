// src/content/TrackPieces.h: the street's piece templates. A plain floor piece, the building pieces
// beside the road and the obstacle pieces with their coin lines, power-up slots and air coins.
//
// Every piece has its root at its start and runs along +Z from there; the road's top is at y = 0,
// the lanes are at x = -2, 0 and +2 and the street spans x = -3 to +3. All track materials are drawn
// with the curving shader and shared by every copy of every piece.
#pragma once

#include "platform/runtime/Animation.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Scene.h"
#include "run/RunTuning.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace track {

inline constexpr float kObstacleLength = 16.85f;
inline constexpr float kBuildingLength = 16.8f;
inline constexpr float kLaneX[3] = {-tuning::laneWidth, 0, tuning::laneWidth};
inline constexpr float kStreetHalfWidth = 3;
inline constexpr float kSidewalkOuter = 5;
// The runner's object stands this far below its capsule's bottom (capsule centre 1.1, height 1.5).
inline constexpr float kFeetAboveOrigin = 0.35f;
// Coins hang at the runner's middle: this high above the road, or above its feet in flight.
inline constexpr float kCoinHeight = 0.8f;
// The runner cruises with its object at this height during rides.
inline constexpr float kCruiseY = tuning::cruiseHeight;
inline constexpr float kAirCoinY = kCruiseY + kFeetAboveOrigin + kCoinHeight;
// A pickup's card: its edge, and how high it bobs above the pickup's middle at coin height.
inline constexpr float kCardSize = 1.4f;
inline constexpr float kCardBob = 0.18f;

// The shared look of the street. Nearly everything draws with one white curved material, the
// colours of its paints baked into the meshes, so the shader driver has few materials to bend. The
// pickups are cards on one atlas and the lava glows with a material of its own.
struct StreetLook {
    std::shared_ptr<Material> street;                      // white, curved; the meshes carry the colours
    std::map<std::string, Color> colors;                   // the paints, by name
    std::shared_ptr<Material> pickupCards;                 // curved and cut out; its main texture is the cards' atlas
    std::map<std::string, std::shared_ptr<Mesh>> pickups;  // by tag: a card facing the runner, on its cell
    std::shared_ptr<const AnimationClip> pickupBob;        // the pickups' default clip: it bobs their "Card"
    std::shared_ptr<Material> lava;                        // curved and glowing; a texture of hot cracks
    std::shared_ptr<Material> coins;                       // curved and lit towards full brightness
    std::shared_ptr<Mesh> coinMesh;                        // coloured
    std::shared_ptr<const AnimationClip> coinSpin;         // the coins' default clip: it turns their "Face"

    // The colour of a paint; every name the pieces use is in the table.
    Color color(const std::string& name) const;
    // A curved material of its own in the colour of a paint, for a mesh without colours (the zombie's
    // tints its paint); only the paints listed for it have one, others give nothing.
    std::shared_ptr<Material> paint(const std::string& name) const;
    // Every material of the street, for the shader driver.
    std::vector<std::shared_ptr<Material>> curvedMaterials() const;

    std::map<std::string, std::shared_ptr<Material>> ownMaterials;  // by paint
};
std::shared_ptr<const StreetLook> makeStreetLook();
// The pickups' cards' material, new: lit well towards full brightness so that the pictures keep
// their colours, and cut out round the disc and the picture. The only cut-out material the run has.
std::shared_ptr<Material> pickupCardsMaterial();

using Look = std::shared_ptr<const StreetLook>;

// Plain road, sidewalks and lane markings; the road boxes are tagged "Floor".
Template floorPiece(const Look& look);
// The floor piece as it looks, without colliders: the stretch behind the track's first piece, which
// only the camera sees.
Template roadLook(const Look& look);

// Buildings on both sides of the road, tagged "Scenery", clear of the street.
Template shopsPiece(const Look& look);
Template towersPiece(const Look& look);
Template parkPiece(const Look& look);
Template terracePiece(const Look& look);
Template marketPiece(const Look& look);
Template worksPiece(const Look& look);
std::vector<Template> buildingPieces(const Look& look);

// Obstacle pieces, each on the plain road, dressed by ObRandom. `slots` are the tags of its
// power-up slots.
Template barrierPiece(const Look& look, const std::vector<std::string>& slots);  // jump the barrier
Template gatePiece(const Look& look, const std::vector<std::string>& slots);     // roll under the bar
Template wagonPiece(const Look& look, const std::vector<std::string>& slots);    // a block over two lanes
Template trucksPiece(const Look& look, const std::vector<std::string>& slots);   // blocks in two lanes, one after the other
Template lavaPiece(const Look& look, const std::vector<std::string>& slots);     // lava patches and a low barrier
Template mammothPiece(const Look& look, const std::vector<std::string>& slots);  // the stomping beast in a side lane
Template doubleBarrierPiece(const Look& look, const std::vector<std::string>& slots);  // barriers over two lanes, twice
Template hurdlesPiece(const Look& look, const std::vector<std::string>& slots);        // a low barrier in each lane in turn
Template lavaFieldPiece(const Look& look, const std::vector<std::string>& slots);  // lava over two lanes, a barrier beside
Template tramPiece(const Look& look, const std::vector<std::string>& slots);       // a long block down the middle
Template slalomPiece(const Look& look, const std::vector<std::string>& slots);    // blocks on both sides, then in the middle
Template stampedePiece(const Look& look, const std::vector<std::string>& slots);  // the beast in the middle lane
Template archPiece(const Look& look, const std::vector<std::string>& slots);      // roll under a gate between blocks
Template crossingPiece(const Look& look, const std::vector<std::string>& slots);  // blocks left, then right
Template boomGatesPiece(const Look& look, const std::vector<std::string>& slots);  // boom gates drop over the side lanes
// All of them, with the power-up slots dealt out over them.
std::vector<Template> obstaclePieces(const Look& look);
// Their names ("BarrierPiece", ...), in the same order: the name of each one's root object.
std::vector<std::string> obstaclePieceNames(const Look& look);
// The obstacle piece of that name, or nothing.
Template obstaclePieceNamed(const Look& look, const std::string& name);

// What the power-up slots offer: every pickup tag, and how many slots carry it across the obstacle
// pieces (the rare ones fewer).
struct SlotKind {
    const char* tag;
    int slots;
};
const std::vector<SlotKind>& slotKinds();
// The slot tags of each of `pieces` obstacle pieces, dealt out in turn.
std::vector<std::vector<std::string>> dealSlots(int pieces);

// A short burst that spins and removes itself after `seconds`, for pickups and hits.
Template burstEffect(const Look& look, const std::string& paint, float seconds);

}  // namespace track
