/*
 * Builds windows over a screen and keeps what lies beneath in step with them through the enable
 * and disable hooks. addPanel fills in the panel's fields before it settles whether the layer is
 * active, because those hooks read them.
 */
#include "content/Panels.h"

#include "content/UiArt.h"

namespace ui {

void Panel::OnEnable() {
    if (covers && !startsShown) covers->setActive(false);
}

void Panel::OnDisable() {
    if (covers && !startsShown) covers->setActive(true);
}

Button& backButton(Scene& s, GameObject& window, const std::string& name, std::function<void()> onClick,
                   const Place& place) {
    Button& b = button(s, window, name, "BACK", place, palette::red, std::move(onClick), 50, uiart::icon("arrowLeft"));
    b.back = true;
    return b;
}

PanelParts addPanel(Scene& s, GameObject& root, const PanelSpec& spec) {
    GameObject& layer = shade(s, root, spec.name, false);
    Panel& panel = layer.add<Panel>();
    panel.covers = spec.covers;
    panel.startsShown = spec.open;
    GameObject& win = window(s, frame(s, layer), "Window", spec.place, spec.title);
    Button* back = nullptr;
    if (spec.withBack)
        back = &backButton(
            s, win, spec.name + "Close",
            [p = Ref<Panel>(&panel)] {
                // Does nothing once the reference no longer holds a panel.
                if (p) p->close();
            },
            spec.backPlace);
    // startsShown is still set here, so the covered object stays visible.
    if (spec.open) layer.add<HideAfterStart>();
    else layer.setActive(false);
    return {panel, layer, win, back};
}

}  // namespace ui
