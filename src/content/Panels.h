// src/content/Panels.h: the windows a screen opens over itself, made in one place.
//
// A panel is a dim layer over the whole screen that takes the taps meant for what lies beneath (the
// object the menu, the tests and `sim --press` know it by), a window in the screen's frame, and a
// BACK at the window's foot. BACK closes it and is a back button, so the back key closes whichever
// panel is on top without a list to keep. A new panel is one call, the button that opens it, and
// its content:
//
//   ui::PanelParts p = ui::addPanel(s, root, {.name = "TipsPanel", .title = "TIPS",
//                                             .place = Place::at(0.5f, 0.5f, 900, 1200), .covers = &mainPanel});
//   ui::button(s, main, "TipsButton", "TIPS", place, palette::blue, [&p] { p.panel.open(); });
//   ui::label(s, p.window, ...);
#pragma once

#include "content/UiKit.h"

#include <string>

namespace ui {

// Opens and closes its layer. What it covers (the menu's panel, the window under it) is hidden
// while it is shown, however it was shown, and comes back when it hides.
class Panel : public Behaviour {
public:
    Ref<GameObject> covers;
    // Built shown, so that what it holds starts with the scene: it covers nothing until it starts.
    bool startsShown = false;
    void open() { gameObject().setActive(true); }
    void close() { gameObject().setActive(false); }
    bool isOpen() const { return gameObject().activeSelf(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { startsShown = false; }
};

struct PanelSpec {
    std::string name;                               // the layer's object name
    std::string title;                              // on the window's ribbon; empty: none
    Place place = Place::at(0.5f, 0.5f, 900, 900);  // the window, in the screen's frame
    GameObject* covers = nullptr;
    bool withBack = true;  // a prompt gives its own NO instead
    Place backPlace = Place::from(kBottom, 0, 104, 380, kTouch);
    bool open = false;  // built open (what it holds starts with the scene), then closed
};

struct PanelParts {
    Panel& panel;
    GameObject& layer;
    GameObject& window;
    Button* back;  // "<name>Close", or nothing
};

PanelParts addPanel(Scene& s, GameObject& root, const PanelSpec& spec);

// A BACK at the foot of a window.
Button& backButton(Scene& s, GameObject& window, const std::string& name, std::function<void()> onClick,
                   const Place& place = Place::from(kBottom, 0, 104, 380, kTouch));

}  // namespace ui
