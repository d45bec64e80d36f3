// src/platform/UI.h: the screen-space canvas: rectangles, texts, images and buttons.
//
// UI objects carry a UIRect placed inside their parent's rectangle by anchors (fractions of the
// parent) and offsets (in canvas units). The root Canvas maps canvas units to screen pixels so that a
// layout made for its reference size holds at every window size.
#pragma once

#include "platform/GameObject.h"
#include "platform/Render.h"

#include <functional>
#include <memory>
#include <string>

class Canvas : public Component {
public:
    Vector2 referenceSize{1080, 1920};
    int sortOrder = 0;  // higher draws on top
    // Canvas units to pixels for the current screen: the smaller of width and height ratios.
    float scaleFactor() const;
};

class UIRect : public Component {
public:
    UIRect() = default;
    UIRect(Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin = {0, 0}, Vector2 offsetMax = {0, 0})
        : anchorMin(anchorMin), anchorMax(anchorMax), offsetMin(offsetMin), offsetMax(offsetMax) {}
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vector2 offsetMin{0, 0}, offsetMax{0, 0};  // canvas units from the anchor corners
    // The rectangle on screen in pixels (y up), through the parents up to the canvas.
    Rect screenRect() const;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
public:
    std::string text;
    Color color = Color::white();
    int fontSize = 48;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = true;
    bool outline = true;
};

enum class FillMethod { Simple, Horizontal, Radial360 };

class Image : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    FillMethod fillMethod = FillMethod::Simple;
    float cornerRadius = 0;  // canvas units; rounded panels
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);  // kept within 0..1

private:
    float fillAmount_ = 1;
};

class Button : public Component {
public:
    Button() = default;
    explicit Button(std::function<void()> onClick) : onClick(std::move(onClick)) {}
    std::function<void()> onClick;
    bool interactable = true;
    bool pressed() const { return pressed_; }

    // The ui phase of the frame loop: a press and a release on the same button call it once.
    // Returns true when a button took the press.
    static void dispatch(Scene& scene);
    // Clicks the button now, as a tap would (used by --press and tests).
    void click() {
        if (interactable && onClick) onClick();
    }

private:
    bool pressed_ = false;
};
