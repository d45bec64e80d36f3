// src/platform/UI.h: the screen-space canvas: rectangles, texts, images and buttons.
//
// UI objects carry a UIRect placed inside their parent's rectangle by anchors (fractions of the
// parent) and offsets (in canvas units). The root Canvas covers the screen and maps canvas units to
// screen pixels so that a layout made for its reference size holds at every window size. Panels are
// plain objects under the canvas, shown and hidden with setActive.
//
// Drawing order: canvases by sortOrder (higher on top), and within a canvas the hierarchy in order,
// parents before their children and earlier siblings before later ones (later on top).
#pragma once

#include "platform/GameObject.h"
#include "platform/Render.h"

#include <functional>
#include <memory>
#include <optional>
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

    // A box of `size` canvas units centred `position` units away from an anchor point of the parent.
    UIRect& place(Vector2 anchor, Vector2 size, Vector2 position = {0, 0});
    // Fills the parent, less an inset on each side (canvas units).
    UIRect& stretch(Vector2 insetMin = {0, 0}, Vector2 insetMax = {0, 0});

    // The rectangle on screen in pixels (y up), through the parents up to the canvas. Objects on the
    // way without a UIRect pass their parent's rectangle on; the canvas's own object covers the screen.
    Rect screenRect() const;
    // This rectangle inside a parent rectangle (pixels), at `scale` pixels per canvas unit.
    Rect layout(const Rect& parent, float scale) const;
    // The canvas this rectangle belongs to, or nothing.
    const Canvas* canvas() const;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
public:
    std::string text;
    Color color = Color::white();
    int fontSize = 48;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = true;
    bool outline = true;
};

// Simple: the whole image. Horizontal: the left part, fillAmount of its width. Radial360: a sector
// from the top, clockwise, fillAmount of a full turn.
enum class FillMethod { Simple, Horizontal, Radial360 };

class Image : public Component {
public:
    std::shared_ptr<Sprite> sprite;  // none: a plain rectangle of `color`
    Color color = Color::white();
    FillMethod fillMethod = FillMethod::Simple;
    float cornerRadius = 0;  // canvas units; rounded panels
    // Takes taps: a button beneath it (drawn before it) gets no press through it.
    bool raycastTarget = false;
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);  // kept within 0..1

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float fillAmount_ = 1;
};

// A button: its UIRect on the same object is where it takes taps.
class Button : public Component {
public:
    Button() = default;
    explicit Button(std::function<void()> onClick) : onClick(std::move(onClick)) {}
    std::function<void()> onClick;
    bool interactable = true;
    // Told of every tap a button takes, before its onClick: `enabled` is false for a press on a
    // button that does not react now. Set by the content, for the buttons' clicks.
    static inline std::function<void(bool enabled)> tapped;
    // Held down: pressed and not yet released.
    bool pressed() const { return pressed_; }

    // The ui phase of the frame loop. A press lands on the topmost button under the pointer (or on
    // an image that takes taps, which stops it); a release on that same button, still live and
    // interactable, calls onClick once. A release anywhere else calls nothing.
    static void dispatch(Scene& scene);
    // Clicks the button now, as a tap would: only a live, interactable button calls onClick.
    void click();
    // Clicks the first of the buttons that a tap could reach now (live and interactable); false
    // when none could be. The back key uses it to press the back button of the open window.
    static bool clickFirstLive(const std::vector<Ref<Button>>& buttons);

    // The live button on a live object of that name, or nothing.
    static Button* find(Scene& scene, const std::string& objectName);
    // The centre in pixels (y up) of the button object of that name: where --press taps.
    static std::optional<Vector2> screenCentre(Scene& scene, const std::string& objectName);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool pressed_ = false;
};
