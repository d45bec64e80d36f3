// src/content/StreetArt.h: the street's textures drawn in code: the pickups' cards, packed into one
// atlas so that every pickup on the track draws with one material, and the lava's hot cracks.
#pragma once

#include "platform/runtime/Render.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace streetart {

inline constexpr int kCell = 128;  // pixels of one card, as the pictures are
inline constexpr int kAtlasColumns = 8, kAtlasRows = 4;

// Every pickup tag the track can show: the power-ups, the extra life, the bag of gold and the 23
// collectibles.
const std::vector<std::string>& pickupTags();

// The picture a pickup shows on the track by its tag; nothing for an unknown tag.
std::shared_ptr<Texture> pickupPicture(const std::string& tag);

// The pickups' cards: each picture over a bright disc with a white rim, whose colour tells the kind
// (blue for a power-up, violet for a life or the bag of gold, gold for a collectible). Outside the
// disc and the picture the card is transparent.
struct PickupAtlas {
    std::shared_ptr<Texture> texture;   // kAtlasColumns x kAtlasRows cells of kCell pixels
    std::map<std::string, Rect> cells;  // by tag, as texture coordinates (0..1, y up)

    // The cell of a tag, or nothing.
    const Rect* cell(const std::string& tag) const;
};
// Drawn on first use and shared after that, as the pictures are.
PickupAtlas makePickupAtlas();

// Molten rock that tiles seamlessly: bright yellow-orange veins between deep red and orange plates.
// Drawn once and shared.
std::shared_ptr<Texture> lavaTexture();

}  // namespace streetart
