// src/content/UiArt.h: the UI's own pictures, drawn in code: the gradients that give buttons and
// windows their gloss, the glow and rays behind a reward, and the icons of the menus and the HUD.
//
// Every picture is made on first use and shared after that.
#pragma once

#include "platform/runtime/Render.h"

#include <memory>
#include <string>

namespace uiart {

// A vertical gradient from `top` to `bottom`, to be stretched over a box.
std::shared_ptr<Sprite> gradient(Color top, Color bottom);
// A soft white disc fading out to its edge.
std::shared_ptr<Texture> glow();
// White rays round the centre, fading outwards: the burst behind a prize.
std::shared_ptr<Texture> rays();
// The icons of the game's pictures (pictures::icon: "coin", "starFull", "pause", ...) and "video",
// a glyph for the advert buttons in the same style. An unknown name gives nothing.
std::shared_ptr<Texture> icon(const std::string& name);

}  // namespace uiart
