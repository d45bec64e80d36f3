// src/content/UiKit.h: the builders of the game's UI look: canvases, windows, glossy buttons, labels
// with a drop shadow, pictures, counters and level bars, in one palette.
//
// Places are given in canvas units, as a rectangle inside the parent: Place::at(x, y, w, h) centres
// a w x h box at the fraction (x, y) of the parent; Place::from(anchor, dx, dy, w, h) centres it dx,
// dy units away from an anchor point; Place::fill() stretches over the whole parent, Place::inset(m)
// leaves a margin of m all round. `.wide(other)` gives the place it takes while the screen is wider
// than tall (landscape), where that differs.
//
// The UI lives in the screen's UI area (clear of a notch and of the advert banner's strip). Upright,
// the canvas scales so that a 1080 x 1770 box fits the area; on its side, a 1770 x 1080 box.
// frame() gives the screens' content that box, centred and stretched along the area's long side;
// area() the whole UI area, for what anchors to its edges (the HUD's corners); full-screen shades
// cover the whole screen.
#pragma once

#include "platform/runtime/Scene.h"
#include "platform/runtime/UI.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

struct Place {
    Place() = default;
    Place(Vector2 aMin, Vector2 aMax, Vector2 oMin = {0, 0}, Vector2 oMax = {0, 0})
        : anchorMin(aMin), anchorMax(aMax), offsetMin(oMin), offsetMax(oMax) {}

    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vector2 offsetMin{0, 0}, offsetMax{0, 0};
    struct Box {
        Vector2 anchorMin, anchorMax, offsetMin, offsetMax;
    };
    std::optional<Box> wideBox;  // in landscape, if elsewhere

    // This place upright, and `p` on its side.
    Place wide(const Place& p) const {
        Place out = *this;
        out.wideBox = Box{p.anchorMin, p.anchorMax, p.offsetMin, p.offsetMax};
        return out;
    }

    static Place box(Vector2 aMin, Vector2 aMax, Vector2 oMin, Vector2 oMax) { return {aMin, aMax, oMin, oMax}; }
    static Place at(float x, float y, float w, float h) { return box({x, y}, {x, y}, {-w / 2, -h / 2}, {w / 2, h / 2}); }
    static Place from(Vector2 anchor, float dx, float dy, float w, float h) {
        return box(anchor, anchor, {dx - w / 2, dy - h / 2}, {dx + w / 2, dy + h / 2});
    }
    static Place fill() { return box({0, 0}, {1, 1}, {0, 0}, {0, 0}); }
    static Place inset(float m) { return box({0, 0}, {1, 1}, {m, m}, {-m, -m}); }
    // A strip across the parent at the bottom or the top, h units high.
    static Place bottom(float h) { return box({0, 0}, {1, 0}, {0, 0}, {0, h}); }
    static Place top(float h) { return box({0, 1}, {1, 1}, {0, -h}, {0, 0}); }
};

// Anchor points of a parent, for Place::from.
inline constexpr Vector2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kLeft{0, 0.5f}, kRight{1, 0.5f}, kBottom{0.5f, 0},
    kBottomLeft{0, 0}, kBottomRight{1, 0}, kCentre{0.5f, 0.5f};

// The screens' box: upright, and on its side.
inline constexpr Vector2 kFrame{1080, 1770}, kWideFrame{1770, 1080};

// The size of a touch target and of the smallest text, in canvas units: at least 44 and 12 CSS
// pixels on the smallest phone, upright (360 x 640) and on its side (844 x 390), with the banner's
// strip taken.
inline constexpr float kTouch = 144;
inline constexpr int kSmallText = 40;

// Colours of the game's UI.
namespace palette {
inline constexpr Color ink{0.08f, 0.10f, 0.24f, 1};           // outlines
inline constexpr Color windowTop{0.27f, 0.51f, 0.96f, 1};     // window body, top
inline constexpr Color windowBottom{0.15f, 0.29f, 0.72f, 1};  // window body, bottom
inline constexpr Color rimTop{0.62f, 0.88f, 1.0f, 1};         // window rim
inline constexpr Color rimBottom{0.33f, 0.62f, 0.98f, 1};
inline constexpr Color card{0.04f, 0.09f, 0.33f, 0.38f};     // boxes inside a window
inline constexpr Color hudPill{0.04f, 0.07f, 0.20f, 0.55f};  // HUD counters on the street
inline constexpr Color accent{1.0f, 0.80f, 0.16f, 1};        // gold: titles, prices
inline constexpr Color orange{1.0f, 0.58f, 0.10f, 1};
inline constexpr Color green{0.27f, 0.76f, 0.24f, 1};
inline constexpr Color red{0.93f, 0.28f, 0.24f, 1};
inline constexpr Color blue{0.16f, 0.55f, 0.96f, 1};
inline constexpr Color purple{0.56f, 0.34f, 0.92f, 1};
inline constexpr Color teal{0.10f, 0.70f, 0.74f, 1};
inline constexpr Color shade{0.02f, 0.03f, 0.10f, 0.62f};
inline constexpr Color text{1, 1, 1, 1};
inline constexpr Color dim{0.80f, 0.87f, 1.0f, 1};
inline constexpr Color shadow{0.03f, 0.05f, 0.16f, 0.55f};  // drop copies of texts
}  // namespace palette

// `c` lighter (t > 0, towards white) or darker (t < 0, towards black) by |t|.
Color tone(Color c, float t);

// The whole texture as a sprite, its pivot in the middle.
std::shared_ptr<Sprite> sprite(const std::shared_ptr<Texture>& texture);

GameObject& canvas(Scene& s, const std::string& name, int sortOrder = 0);
GameObject& node(Scene& s, GameObject& parent, const std::string& name, const Place& place);
// The screen's box in the middle of the UI area, whatever its parent: the whole layout of a screen
// (kFrame upright, kWideFrame on its side, stretched along the area's long side).
GameObject& frame(Scene& s, GameObject& parent, const std::string& name = "Frame");
// The whole UI area, whatever its parent: for what hangs from its corners.
GameObject& area(Scene& s, GameObject& parent, const std::string& name);
GameObject& panel(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color color,
                  float cornerRadius = 24);
Image& image(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color color = Color::white());
// An image showing a texture (nothing drawn without one).
Image& picture(Scene& s, GameObject& parent, const std::string& name, const Place& place,
               const std::shared_ptr<Texture>& texture, Color tint = Color::white());
// An image with a vertical gradient.
Image& gradientImage(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color top, Color bottom,
                     float cornerRadius = 0);
Text& label(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place,
            int fontSize = 48, Color color = palette::text, TextAnchor align = TextAnchor::MiddleCenter);
// A label over a dark copy of itself, a little lower: the raised look of titles and captions. The
// object `name` holds the copy ("Shadow") and the label ("Text", returned); the copy follows the
// label's text as the game changes it.
Text& raisedLabel(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place,
                  int fontSize = 48, Color color = palette::text, TextAnchor align = TextAnchor::MiddleCenter);

// A full-screen dim layer that takes the taps meant for what lies beneath it; hidden when `hidden`.
GameObject& shade(Scene& s, GameObject& parent, const std::string& name, bool hidden = true);
// A window: a drop shadow, a dark edge, a light rim and a blue body, with the title on a gold ribbon
// across its top edge (none for an empty title). It takes the taps that land on it. What goes in
// it is placed inside the whole window.
GameObject& window(Scene& s, GameObject& parent, const std::string& name, const Place& place, const std::string& title = {});
// A dark translucent box inside a window.
GameObject& card(Scene& s, GameObject& parent, const std::string& name, const Place& place, float cornerRadius = 26);

// A glossy button of `color` standing on a darker lip, with a dark edge; pressed, its face sinks
// onto the lip. The label (the Text on the child found by buttonText) is centred, or sits to the
// right of the icon when one is given.
Button& button(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place,
               Color color, std::function<void()> onClick, int fontSize = 52,
               const std::shared_ptr<Texture>& icon = nullptr);
// A round button showing only an icon.
Button& iconButton(Scene& s, GameObject& parent, const std::string& name, const std::shared_ptr<Texture>& icon,
                   const Place& place, Color color, std::function<void()> onClick);
// The label of a button made above.
Text& buttonText(Button& b);
// Where a button made above draws: its face, for extra content.
GameObject& buttonFace(Button& b);

// A level bar: a dark track with a fill image and `segments` marks; returns the fill image.
Image& bar(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color fillColor, int segments = 1);

// Hides its object once everything in the scene has started: a panel built shown so that what it
// holds wakes and starts with the scene, then closed until the player opens it.
class HideAfterStart : public Behaviour {
protected:
    void Start() override { gameObject().setActive(false); }
};

// Keeps a text the same as another one (the dark copy of a raised label).
class TextEcho : public Behaviour {
public:
    Ref<Text> source;

protected:
    // Also on being shown, so a panel never shows a frame of its old text.
    void OnEnable() override;
    void LateUpdate() override;

private:
    void copy();
};

// Lowers a button's face while the button is held down.
class PressDip : public Behaviour {
public:
    float depth = 10;  // canvas units

protected:
    void LateUpdate() override;

private:
    bool dipped_ = false;
};

}  // namespace ui
