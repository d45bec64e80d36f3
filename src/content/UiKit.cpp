#include "content/UiKit.h"

namespace ui {

static UIRect& rect(GameObject& o, const Place& p) {
    return o.add<UIRect>(p.anchorMin, p.anchorMax, p.offsetMin, p.offsetMax);
}

GameObject& canvas(Scene& s, const std::string& name, int sortOrder) {
    GameObject& o = s.create(name);
    o.add<Canvas>().sortOrder = sortOrder;
    rect(o, Place::fill());
    return o;
}

GameObject& node(Scene& s, GameObject& parent, const std::string& name, const Place& place) {
    GameObject& o = s.create(name, &parent);
    rect(o, place);
    return o;
}

GameObject& panel(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color color,
                  float cornerRadius) {
    GameObject& o = node(s, parent, name, place);
    Image& img = o.add<Image>();
    img.color = color;
    img.cornerRadius = cornerRadius;
    return o;
}

Image& image(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color color) {
    GameObject& o = node(s, parent, name, place);
    Image& img = o.add<Image>();
    img.color = color;
    return img;
}

Text& label(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place,
            int fontSize, Color color, TextAnchor align) {
    GameObject& o = node(s, parent, name, place);
    Text& t = o.add<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = align;
    return t;
}

Button& button(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place,
               Color color, std::function<void()> onClick, int fontSize) {
    GameObject& o = panel(s, parent, name, place, color, 28);
    Button& b = o.add<Button>(std::move(onClick));
    if (!text.empty()) label(s, o, "Text", text, Place::fill(), fontSize);
    return b;
}

Image& bar(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color fillColor) {
    GameObject& track = panel(s, parent, name, place, {0, 0, 0, 0.45f}, 12);
    Image& fill = image(s, track, "Fill", Place::inset(6), fillColor);
    fill.fillMethod = FillMethod::Horizontal;
    fill.cornerRadius = 8;
    fill.setFillAmount(0);
    return fill;
}

}  // namespace ui
