// src/content/PickupPictures.h: the pickups' pictures and the power-up HUD's, as the pickup component uses them.
#pragma once

#include "platform/runtime/Render.h"

#include <memory>
#include <string>

class itemAbsorb;

// The picture of a pickup by its tag ("Sword", ..., "Potato", "GoldPack"), or of the power-up HUD by
// name ("magnet", "fly", "boots", "star" and their timer rings "magnetLoad", "flyLoad", "bootsLoad",
// "starLoad"). Made once and shared; an unknown name gives nothing.
std::shared_ptr<Texture> pickupPicture(const std::string& name);

// Gives the component the picture of every pickup kind that has one, by tag, and the 8 power-up HUD pictures.
void assignPickupPictures(itemAbsorb& absorb);
// Draws those pictures ahead, so that assigning them finds them made. Safe on a thread of its own.
void preparePickupPictures();
