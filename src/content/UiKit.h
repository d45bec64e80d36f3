// src/content/UiKit.h: small builders for the screens' UI: canvases, panels, labels and buttons.
//
// Places are given in canvas units of a 1080x1920 portrait layout, as a rectangle inside the parent:
// Place::at(x, y, w, h) centres a w x h box at the fraction (x, y) of the parent; Place::fill() stretches
// over the whole parent, Place::inset(m) leaves a margin of m all round.
#pragma once

#include "platform/Scene.h"
#include "platform/UI.h"

#include <functional>
#include <string>

namespace ui {

struct Place {
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vector2 offsetMin{0, 0}, offsetMax{0, 0};

    static Place at(float x, float y, float w, float h) { return {{x, y}, {x, y}, {-w / 2, -h / 2}, {w / 2, h / 2}}; }
    static Place fill() { return {{0, 0}, {1, 1}, {0, 0}, {0, 0}}; }
    static Place inset(float m) { return {{0, 0}, {1, 1}, {m, m}, {-m, -m}}; }
    // A strip across the parent at the bottom or the top, h units high.
    static Place bottom(float h) { return {{0, 0}, {1, 0}, {0, 0}, {0, h}}; }
    static Place top(float h) { return {{0, 1}, {1, 1}, {0, -h}, {0, 0}}; }
};

// Colours of the game's UI.
namespace palette {
inline constexpr Color panel{0.10f, 0.14f, 0.26f, 0.92f};
inline constexpr Color panelLight{0.20f, 0.27f, 0.45f, 0.95f};
inline constexpr Color accent{1.0f, 0.74f, 0.16f, 1};
inline constexpr Color green{0.22f, 0.74f, 0.36f, 1};
inline constexpr Color red{0.88f, 0.27f, 0.25f, 1};
inline constexpr Color blue{0.22f, 0.52f, 0.92f, 1};
inline constexpr Color shade{0, 0, 0, 0.55f};
inline constexpr Color text{1, 1, 1, 1};
inline constexpr Color dim{0.75f, 0.80f, 0.90f, 1};
}  // namespace palette

GameObject& canvas(Scene& s, const std::string& name, int sortOrder = 0);
GameObject& node(Scene& s, GameObject& parent, const std::string& name, const Place& place);
GameObject& panel(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color color,
                  float cornerRadius = 24);
Image& image(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color color = Color::white());
Text& label(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place,
            int fontSize = 48, Color color = palette::text, TextAnchor align = TextAnchor::MiddleCenter);
// A button with a rounded background and a centred label (the label is the child named "Text").
Button& button(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place,
               Color color, std::function<void()> onClick, int fontSize = 52);
// Hides its object once everything in the scene has started: a panel built shown so that what it
// holds wakes and starts with the scene, then closed until the player opens it.
class HideAfterStart : public Behaviour {
protected:
    void Start() override { gameObject().setActive(false); }
};

// A horizontal bar: a dark track with a fill image on it; returns the fill image.
Image& bar(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color fillColor);

}  // namespace ui
