// src/platform/runtime/UI.h: the screen-space canvas: rectangles, texts, images and buttons.
//
// UI objects carry a UIRect placed inside their parent's rectangle by anchors (fractions of the
// parent) and offsets (in canvas units). The root Canvas covers the screen and maps canvas units to
// screen pixels so that a layout made for its reference size holds at every window size. Panels are
// plain objects under the canvas, shown and hidden with setActive.
//
// Drawing order: canvases by sortOrder (higher on top), and within a canvas the hierarchy in order,
// parents before their children and earlier siblings before later ones (later on top).
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Canvas : public Component {
public:
    Vector2 referenceSize{1080, 1920};
    // The reference while the UI area is wider than tall (landscape); none: referenceSize always.
    Vector2 wideReference{0, 0};
    int sortOrder = 0;  // higher draws on top
    // Its units are CSS pixels (Screen::pixelRatio pixels each) at every screen size: the advert
    // service's canvas, whose banner and close button have a device's sizes, not the game's.
    bool cssUnits = false;
    // Canvas units to pixels for the current screen: the smaller of the UI area's width and height
    // ratios to the reference of its shape.
    float scaleFactor() const;
    // The UI area is wider than tall and the canvas has a layout for that: its rects use their
    // wide placements.
    bool wide() const;

    // The part of the screen the game's UI lays itself out in: the screen less the safe insets and
    // the advert banner's strip (pixels, y up).
    static Rect area();
};

class UIRect : public Component {
public:
    UIRect() = default;
    UIRect(Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin = {0, 0}, Vector2 offsetMax = {0, 0})
        : anchorMin(anchorMin), anchorMax(anchorMax), offsetMin(offsetMin), offsetMax(offsetMax) {}
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vector2 offsetMin{0, 0}, offsetMax{0, 0};  // canvas units from the anchor corners
    // Placed inside the canvas's UI area (Canvas::area: clear of a notch and the banner) rather
    // than inside its parent's rectangle.
    bool inArea = false;

    // A second placement, for a canvas in its wide shape (landscape). What the four fields above
    // hold is the placement in use: the rect switches between the two as its canvas changes shape,
    // so whatever moves it (a row that closes up, a shake) moves the one on screen.
    void setWide(Vector2 wideAnchorMin, Vector2 wideAnchorMax, Vector2 wideOffsetMin, Vector2 wideOffsetMax);
    bool hasWide() const { return hasOther_; }
    // Puts the placement of that shape in use; the layout calls it on the way down.
    void useShape(bool wide);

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

private:
    struct Placement {
        Vector2 anchorMin, anchorMax, offsetMin, offsetMax;
    };
    Placement other_{};  // the placement of the shape not in use
    bool hasOther_ = false;
    bool wideInUse_ = false;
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
    // A back button (a window's BACK, a prompt's NO, the run's pause): the back key presses the
    // topmost live one (clickBack).
    bool back = false;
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
    // Clicks the back button drawn on top of the live ones a tap could reach (the one of the window
    // opened last); false when there is none.
    static bool clickBack(Scene& scene);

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
