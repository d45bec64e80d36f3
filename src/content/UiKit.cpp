/*
 * Builds the menus' widgets as small trees of scene objects, each with a UIRect placed inside its
 * parent. Larger widgets are stacked from the plain ones: a button or window is a dark edge with
 * inset layers on it, and every inner corner radius shrinks with its inset so that the curves stay
 * parallel. Children are found again by name, so "Face", "Caption" and "Text" must stay the same
 * where they are made and where they are looked up. Two behaviours keep the trees right
 * afterwards: one copies a label's text to its shadow, the other sinks a pressed button's face.
 */
#include "content/UiKit.h"

#include "content/UiArt.h"

#include <algorithm>

namespace ui {

namespace {

constexpr float kEdge = 5;            // the dark edge round buttons and windows
constexpr float kDrop = 14;           // a window's drop shadow below it
constexpr float kShadowDrop = 0.07f;  // a raised label's copy, lower by this share of its font size

// Every widget here gets its UIRect through this, so a place's second box for a wide screen is
// carried over in one spot; a place without one keeps its single box.
UIRect& rect(GameObject& o, const Place& p) {
    UIRect& r = o.add<UIRect>(p.anchorMin, p.anchorMax, p.offsetMin, p.offsetMax);
    if (p.wideBox) r.setWide(p.wideBox->anchorMin, p.wideBox->anchorMax, p.wideBox->offsetMin, p.wideBox->offsetMax);
    return r;
}

// The size of a place in canvas units, where it does not stretch with its parent.
float heightOf(const Place& p, float otherwise) {
    // Offsets are a size only when both anchors meet. Between split anchors they are margins, so
    // the caller's fallback stands in. The wide box plays no part in the measure.
    return p.anchorMin.y == p.anchorMax.y ? p.offsetMax.y - p.offsetMin.y : otherwise;
}
float widthOf(const Place& p, float otherwise) {
    return p.anchorMin.x == p.anchorMax.x ? p.offsetMax.x - p.offsetMin.x : otherwise;
}

Place insetBy(float left, float bottom, float right, float top) {
    // Anchors span the whole parent and the far offsets are negated, so all four arguments are
    // margins inwards; a negative one pushes that side out past the parent.
    return Place::box({0, 0}, {1, 1}, {left, bottom}, {-right, -top});
}

// A button's body; `radius` of its outer edge.
Button& buildButton(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color color, float radius,
                    std::function<void()> onClick, float& faceHeight) {
    const float h = heightOf(place, 120);
    // The lip grows with the button inside fixed limits: a height of 120 gives 10.8, 50 would give
    // 4.5 and is raised to 6, 200 would give 18 and is cut to 14.
    const float lip = std::clamp(h * 0.09f, 6.0f, 14.0f);
    GameObject& o = node(s, parent, name, place);
    Image& edge = o.add<Image>();
    edge.color = palette::ink;
    edge.cornerRadius = radius;
    Button& b = o.add<Button>(std::move(onClick));
    // The face can sink by exactly the lip's height, which brings its lower side down to the
    // edge's inner border and covers the lip.
    o.add<PressDip>().depth = lip;

    // The lip fills the whole inside of the edge, and the face leaves only its lowest strip
    // uncovered, which reads as the button's thickness.
    panel(s, o, "Lip", Place::inset(kEdge), tone(color, -0.42f), radius - kEdge);
    Image& face = gradientImage(s, o, "Face", insetBy(kEdge, kEdge + lip, kEdge, kEdge), tone(color, 0.32f), color,
                                radius - kEdge);
    image(s, face.gameObject(), "Gloss", {{0, 0.52f}, {1, 1}, {12, 0}, {-12, -7}}, {1, 1, 1, 0.2f}).cornerRadius =
        std::max(0.0f, radius - kEdge - 6);
    // What is left for the face, for sizing icons: a height of 120 gives 120 - 10 - 10.8 = 99.2.
    faceHeight = h - 2 * kEdge - lip;
    return b;
}

}  // namespace

// Positive t moves each channel towards white, negative t scales it towards black, and alpha is
// kept. A channel of 0.5 becomes 0.66 at 0.32 and 0.29 at -0.42. Keep t within -1 to 1 or the
// channels leave their range.
Color tone(Color c, float t) {
    if (t >= 0) return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
    const float k = 1 + t;
    return {c.r * k, c.g * k, c.b * k, c.a};
}

std::shared_ptr<Sprite> sprite(const std::shared_ptr<Texture>& texture) {
    if (!texture) return nullptr;
    return Sprite::Create(texture, {0, 0, float(texture->width), float(texture->height)}, {0.5f, 0.5f});
}

GameObject& canvas(Scene& s, const std::string& name, int sortOrder) {
    GameObject& o = s.create(name);
    Canvas& c = o.add<Canvas>();
    c.sortOrder = sortOrder;
    c.referenceSize = kFrame;
    c.wideReference = kWideFrame;
    rect(o, Place::fill());
    return o;
}

GameObject& node(Scene& s, GameObject& parent, const std::string& name, const Place& place) {
    GameObject& o = s.create(name, &parent);
    rect(o, place);
    return o;
}

// Upright, the box is a centred column kFrame.x wide over the full height; on its side it is a
// centred band kWideFrame.y high over the full width.
GameObject& frame(Scene& s, GameObject& parent, const std::string& name) {
    // The canvas's scale makes the area at least this box in both directions.
    const Place upright = Place::box({0.5f, 0}, {0.5f, 1}, {-kFrame.x / 2, 0}, {kFrame.x / 2, 0});
    const Place onItsSide = Place::box({0, 0.5f}, {1, 0.5f}, {0, -kWideFrame.y / 2}, {0, kWideFrame.y / 2});
    GameObject& o = node(s, parent, name, upright.wide(onItsSide));
    o.get<UIRect>()->inArea = true;
    return o;
}

GameObject& area(Scene& s, GameObject& parent, const std::string& name) {
    GameObject& o = node(s, parent, name, Place::fill());
    o.get<UIRect>()->inArea = true;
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

Image& picture(Scene& s, GameObject& parent, const std::string& name, const Place& place,
               const std::shared_ptr<Texture>& texture, Color tint) {
    // An image without a sprite paints its box in its plain colour, so a missing texture turns the
    // colour fully transparent instead of showing a tinted block.
    Image& img = image(s, parent, name, place, texture ? tint : Color{0, 0, 0, 0});
    img.sprite = sprite(texture);
    return img;
}

Image& gradientImage(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color top, Color bottom,
                     float cornerRadius) {
    Image& img = image(s, parent, name, place);
    img.sprite = uiart::gradient(top, bottom);
    img.cornerRadius = cornerRadius;
    return img;
}

Text& label(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place, int fontSize,
            Color color, TextAnchor align) {
    GameObject& o = node(s, parent, name, place);
    Text& t = o.add<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = align;
    return t;
}

// The returned Text sits on a child of the node called `name`, beside its shadow. Change the text
// through it and the shadow follows; font size and colour are not copied, and hiding the whole
// label means hiding the parent.
Text& raisedLabel(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place,
                  int fontSize, Color color, TextAnchor align) {
    GameObject& o = node(s, parent, name, place);
    const float drop = std::max(3.0f, float(fontSize) * kShadowDrop);
    // Equal and opposite margins shift the copy down without resizing it, so both wrap and align
    // alike. Size 72 drops it by 5.04; size 40 would give 2.8 and takes the minimum of 3.
    Text& copy = label(s, o, "Shadow", text, insetBy(0, -drop, 0, drop), fontSize, palette::shadow, align);
    Text& t = label(s, o, "Text", text, Place::fill(), fontSize, color, align);
    copy.gameObject().add<TextEcho>().source = &t;
    return t;
}

GameObject& shade(Scene& s, GameObject& parent, const std::string& name, bool hidden) {
    GameObject& o = node(s, parent, name, Place::fill());
    Image& img = o.add<Image>();
    img.color = palette::shade;
    // Makes the full-size image a target for taps, so it can catch them ahead of what lies behind
    // it.
    img.raycastTarget = true;
    if (hidden) o.setActive(false);
    return o;
}

GameObject& window(Scene& s, GameObject& parent, const std::string& name, const Place& place, const std::string& title) {
    constexpr float kRadius = 46;
    GameObject& w = node(s, parent, name, place);
    // The window's own image is its shadow; the edge on top stops kDrop short of the bottom, which
    // leaves that strip showing.
    Image& drop = w.add<Image>();
    drop.color = {0, 0.02f, 0.1f, 0.3f};
    drop.cornerRadius = kRadius;
    drop.raycastTarget = true;
    GameObject& edge = panel(s, w, "Edge", insetBy(0, kDrop, 0, 0), palette::ink, kRadius);
    Image& rim = gradientImage(s, edge, "Rim", Place::inset(kEdge), palette::rimTop, palette::rimBottom, kRadius - kEdge);
    gradientImage(s, rim.gameObject(), "Body", Place::inset(9), palette::windowTop, palette::windowBottom,
                  kRadius - kEdge - 9);

    if (!title.empty()) {
        // The ribbon sits across the top edge, as wide as its title needs.
        constexpr int kTitleSize = 72;
        // Estimates the title's width at 0.74 of the font size per character, plus 170 for the
        // ends. In a window 900 wide, 8 characters give about 596, while 13 would give about 863
        // and are held to 840.
        const float width = std::min(widthOf(place, 900) - 60, 170 + 0.74f * kTitleSize * float(title.size()));
        GameObject& ribbon = panel(s, w, "Ribbon", Place::from(kTop, 0, -4, width, 132), palette::ink, 40);
        // This strip is 40 high but the face starts 10 above its base, so 10 units show and the
        // rest runs on behind the face's rounded corners.
        panel(s, ribbon, "Lip", {{0, 0}, {1, 0}, {kEdge, kEdge}, {-kEdge, kEdge + 40}}, {0.66f, 0.27f, 0.02f, 1}, 30);
        Image& face = gradientImage(s, ribbon, "Face", insetBy(kEdge, kEdge + 10, kEdge, kEdge), {1.0f, 0.78f, 0.22f, 1},
                                    {0.96f, 0.46f, 0.05f, 1}, 40 - kEdge);
        image(s, face.gameObject(), "Gloss", {{0, 0.52f}, {1, 1}, {14, 0}, {-14, -6}}, {1, 1, 1, 0.22f}).cornerRadius = 28;
        raisedLabel(s, face.gameObject(), "Title", title, Place::fill(), kTitleSize);
    }
    return w;
}

GameObject& card(Scene& s, GameObject& parent, const std::string& name, const Place& place, float cornerRadius) {
    return panel(s, parent, name, place, palette::card, cornerRadius);
}

Button& button(Scene& s, GameObject& parent, const std::string& name, const std::string& text, const Place& place,
               Color color, std::function<void()> onClick, int fontSize, const std::shared_ptr<Texture>& icon) {
    const float h = heightOf(place, 120);
    float faceH = 0;
    Button& b = buildButton(s, parent, name, place, color, std::min(h * 0.34f, 44.0f), std::move(onClick), faceH);
    GameObject& face = buttonFace(b);
    float textLeft = 12;
    if (icon) {
        // An icon alone may fill more of the face than one that shares it with a caption. With a
        // face 99.2 high and a text, the icon is about 61.5 and the caption's box starts at about
        // 85.5, past the icon.
        const float size = faceH * (text.empty() ? 0.74f : 0.62f);
        if (text.empty()) {
            picture(s, face, "Icon", Place::at(0.5f, 0.5f, size, size), icon);
        } else {
            picture(s, face, "Icon", Place::from(kLeft, 18 + size / 2, 0, size, size), icon);
            textLeft = 24 + size;
        }
    }
    // Made even when the text is empty, so buttonText finds a caption here later.
    raisedLabel(s, face, "Caption", text, insetBy(textLeft, 0, 12, 0), fontSize);
    return b;
}

Button& iconButton(Scene& s, GameObject& parent, const std::string& name, const std::shared_ptr<Texture>& icon,
                   const Place& place, Color color, std::function<void()> onClick) {
    const float h = heightOf(place, 120);
    float faceH = 0;
    // A radius of half the height rounds the ends fully, and makes a disc when the place is
    // square.
    Button& b = buildButton(s, parent, name, place, color, h / 2, std::move(onClick), faceH);
    picture(s, buttonFace(b), "Icon", Place::at(0.5f, 0.5f, faceH * 0.66f, faceH * 0.66f), icon);
    return b;
}

// Holds only for buttons made by button or iconButton: the "Face" child is dereferenced without a
// check.
GameObject& buttonFace(Button& b) { return *b.gameObject().child("Face"); }

Text& buttonText(Button& b) {
    GameObject& face = buttonFace(b);
    GameObject* caption = face.child("Caption");
    if (!caption) {  // a button made with an icon only: give it a label now
        // The new label has the same name and layout as an ordinary caption, so the next call
        // finds it instead of adding another.
        Text& t = raisedLabel(b.scene(), face, "Caption", "", Place::fill(), 52);
        return t;
    }
    return *caption->child("Text")->get<Text>();
}

Image& bar(Scene& s, GameObject& parent, const std::string& name, const Place& place, Color fillColor, int segments) {
    const float h = heightOf(place, 50);
    GameObject& edge = panel(s, parent, name, place, palette::ink, h / 2);
    GameObject& track = panel(s, edge, "Track", Place::inset(4), {0.03f, 0.06f, 0.22f, 1}, h / 2 - 4);
    Image& fill = gradientImage(s, track, "Fill", Place::inset(3), tone(fillColor, 0.45f), tone(fillColor, -0.1f),
                                h / 2 - 7);
    fill.fillMethod = FillMethod::Horizontal;
    // Starts empty; the caller sets the amount on the returned image.
    fill.setFillAmount(0);
    // Marks stand only between segments: 4 segments put them at 0.25, 0.5 and 0.75, and 1 or fewer
    // give none.
    for (int i = 1; i < segments; ++i) {
        const float x = float(i) / float(segments);
        image(s, track, "Mark", {{x, 0}, {x, 1}, {-2.5f, 2}, {2.5f, -2}}, {0.03f, 0.06f, 0.22f, 0.9f});
    }
    return fill;
}

void TextEcho::OnEnable() { copy(); }
void TextEcho::LateUpdate() { copy(); }

void TextEcho::copy() {
    Text* own = get<Text>();
    // The source may still be unset when the component is first enabled, as raisedLabel sets it
    // after adding; the text is written only when it differs.
    if (own && source && own->text != source->text) own->text = source->text;
}

void PressDip::LateUpdate() {
    const Button* b = get<Button>();
    GameObject* face = gameObject().child("Face");
    UIRect* r = face ? face->get<UIRect>() : nullptr;
    if (!b || !r) return;
    const bool down = b->pressed();
    // Moves only when the pressed state changes; otherwise the face would sink further each frame.
    if (down == dipped_) return;
    // The shift is relative, so the face returns to its own place only if `depth` stays the same
    // between press and release. Moving both offsets keeps its height.
    const float by = down ? -depth : depth;
    r->offsetMin.y += by;
    r->offsetMax.y += by;
    dipped_ = down;
}

}  // namespace ui
