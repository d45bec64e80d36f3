// src/content/Pictures.h: the game's pictures, drawn in code: the collectibles, the bag of gold, the
// power-up HUD and the icons of the menus and the run's HUD.
//
// Every picture is 128 x 128 RGBA with a transparent background, drawn on first use and shared
// after that. An unknown name gives nothing.
#pragma once

#include "platform/runtime/Render.h"

#include <memory>
#include <string>
#include <vector>

namespace pictures {

inline constexpr int kSize = 128;

// The pictures of the pickup table's life, bag of gold and collectibles, by the name the table gives
// ("bookEffectIco" ... "swordEffectIco", "lifeEffectIco", "bagGold").
std::shared_ptr<Texture> itemPicture(const std::string& fieldName);
// The same pictures by pickup tag: "Sword", "Pig", ..., "Potato", "GoldPack".
std::shared_ptr<Texture> pictureForTag(const std::string& tag);
// The power-up HUD by field name: the pictures "magnetIco", "koverIco" (fly ride), "botIco" (jump
// boots), "starIco" (double coins), "planeIco" (the plane ride, which has no HUD entry: its picture
// shows on the track), and the timer rings "mLoad", "kvLoad", "bLoad", "sLoad": a ring in
// the power-up's colour round a faint disc of it, for an image that drains it radially.
std::shared_ptr<Texture> powerUpPicture(const std::string& fieldName);
// Icons for the menus and the HUD: "coin", "starFull", "starEmpty" (the game-over rating), "heart"
// (lives), "pause", "play", "home", "restart", "soundOn", "soundOff", "arrowLeft", "arrowRight",
// "arrowUp", "distance", "gift", "lock". The glyph icons (pause to arrows) are white with a dark
// edge, to sit on any button.
std::shared_ptr<Texture> icon(const std::string& name);

// From now on the pictures, those made and those to come, let a window's renderer drop their pixels
// once it holds them (`Texture::releasePixels`): call it on the thread that draws, once nothing reads
// their pixels any more (the pickup atlas, made from them by prepareRunContent, is done).
void releaseDrawnPixels();

// Any of the pictures above by its name, drawn afresh (for checking and for tools).
std::shared_ptr<Texture> draw(const std::string& name);
// Whether a drawing of that name is registered (in drawings(), Pictures.cpp).
bool isDrawn(const std::string& name);
// Every registered drawing's name.
std::vector<std::string> drawingNames();

// The names each of the lookups above knows, in declaration order.
const std::vector<std::string>& itemFieldNames();
const std::vector<std::string>& powerUpFieldNames();
const std::vector<std::string>& iconNames();

}  // namespace pictures
