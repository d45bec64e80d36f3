/*
 * Places nested rectangles on the screen and passes mouse taps to buttons. A rectangle is worked
 * out afresh on each request, from the screen at the canvas down through the parents, with the
 * canvas's scale applied to offsets. Hit testing uses those same rectangles and picks the topmost
 * candidate by drawing order. A click takes two steps that share each button's pressed flag: the
 * press marks a button, and the release fires it only if the same button is again on top.
 */
#include "platform/UI.h"

#include "platform/Input.h"
#include "platform/Scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The smaller ratio wins, so the whole reference area fits: 1080x1920 on a 540x1200 screen gives
// 0.5 and 0.625, so 0.5. A reference side of zero or less counts as ratio 1, and an unusable
// result becomes 1.
float scaleFor(Vector2 reference) {
    const float sx = reference.x > 0 ? float(Screen::width) / reference.x : 1.0f;
    const float sy = reference.y > 0 ? float(Screen::height) / reference.y : 1.0f;
    const float s = std::min(sx, sy);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

// The search starts at the object itself, so a canvas finds its own component.
const Canvas* canvasOf(const GameObject* o) {
    for (; o; o = o->parent())
        if (const auto* c = o->get<Canvas>()) return c;
    return nullptr;
}

// The far edges are excluded, so a point on the border of two touching rectangles hits just one.
bool contains(const Rect& r, Vector2 p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

// Where an object comes in drawing order: its canvas's sort order, then the path of child indices
// from the scene's roots (in creation order) down to it. A later path draws later, on top; a parent
// draws before its children.
struct DrawKey {
    int sortOrder = 0;
    std::vector<size_t> path;
};

// Indices are gathered from the object upwards and then reversed. The second child of the fifth
// object in the scene's list gets {4, 1}.
DrawKey drawKey(const Scene& scene, const GameObject& obj) {
    DrawKey key;
    if (const Canvas* c = canvasOf(&obj)) key.sortOrder = c->sortOrder;
    const GameObject* cur = &obj;
    for (; cur->parent(); cur = cur->parent()) {
        const auto& siblings = cur->parent()->children();
        key.path.push_back(size_t(std::find(siblings.begin(), siblings.end(), cur) - siblings.begin()));
    }
    const auto& objects = scene.objects();
    const auto root = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == cur; });
    key.path.push_back(size_t(root - objects.begin()));
    std::reverse(key.path.begin(), key.path.end());
    return key;
}

// Paths compare like words in a dictionary: {4, 1} is above its parent {4} but below {5}.
bool drawsAbove(const DrawKey& a, const DrawKey& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder > b.sortOrder;
    return a.path > b.path;
}

bool hit(const GameObject& obj, Vector2 p) {
    const UIRect* r = obj.get<UIRect>();
    return r && contains(r->screenRect(), p);
}

// The live button that takes a tap at `p`: the topmost of the live buttons and tap-taking images
// under it, if that is a button.
Button* buttonAt(Scene& scene, Vector2 p) {
    // A null button stands for an image that takes the tap and so blocks the buttons beneath it.
    struct Candidate {
        const GameObject* obj;
        Button* button;
    };
    std::vector<Candidate> under;
    for (Component* c : scene.components()) {
        if (!c->isLive()) continue;
        if (auto* b = dynamic_cast<Button*>(c)) {
            if (hit(b->gameObject(), p)) under.push_back({&b->gameObject(), b});
        } else if (auto* img = dynamic_cast<Image*>(c); img && img->raycastTarget) {
            // An image on the same object as a live button is left out, as the button is already a
            // candidate there and must not be blocked by its own picture.
            const Button* own = img->gameObject().get<Button>();
            if (!(own && own->isLive()) && hit(img->gameObject(), p)) under.push_back({&img->gameObject(), nullptr});
        }
    }
    if (under.empty()) return nullptr;
    if (under.size() == 1) return under.front().button;
    const Candidate* top = &under.front();
    DrawKey topKey = drawKey(scene, *top->obj);
    for (size_t i = 1; i < under.size(); ++i) {
        DrawKey k = drawKey(scene, *under[i].obj);
        if (drawsAbove(k, topKey)) {
            top = &under[i];
            topKey = std::move(k);
        }
    }
    return top->button;
}

}  // namespace

// ---- layout ----

float Canvas::scaleFactor() const { return scaleFor(referenceSize); }

// Both anchors meet in one point, so the parent's size moves the rectangle but does not resize it.
// Size 200x100 at (0, 50) gives offsets (-100, 0) to (100, 100).
UIRect& UIRect::place(Vector2 anchor, Vector2 size, Vector2 position) {
    anchorMin = anchorMax = anchor;
    offsetMin = position - size * 0.5f;
    offsetMax = position + size * 0.5f;
    return *this;
}

// Positive insets shrink the rectangle on every side, hence the minus on the far corner.
UIRect& UIRect::stretch(Vector2 insetMin, Vector2 insetMax) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    offsetMin = insetMin;
    offsetMax = -insetMax;
    return *this;
}

// Anchors are fractions of the parent, offsets are unscaled units. With a parent 1000 wide at x =
// 0, anchors 0 and 1, offsets 20 and -20 and scale 0.5, x runs from 10 to 990.
Rect UIRect::layout(const Rect& parent, float scale) const {
    const float x0 = parent.x + anchorMin.x * parent.width + offsetMin.x * scale;
    const float y0 = parent.y + anchorMin.y * parent.height + offsetMin.y * scale;
    const float x1 = parent.x + anchorMax.x * parent.width + offsetMax.x * scale;
    const float y1 = parent.y + anchorMax.y * parent.height + offsetMax.y * scale;
    return {x0, y0, x1 - x0, y1 - y0};
}

const Canvas* UIRect::canvas() const { return canvasOf(&gameObject()); }

// The rectangle of an object: the screen at the canvas (or above any canvas), its UIRect inside its
// parent's rectangle below it; an object without a UIRect passes its parent's rectangle on.
static Rect rectOf(const GameObject* o, float scale) {
    // Ends the recursion; a UIRect on the canvas object itself is not applied.
    if (!o || o->get<Canvas>()) return {0, 0, float(Screen::width), float(Screen::height)};
    const Rect parent = rectOf(o->parent(), scale);
    const UIRect* r = o->get<UIRect>();
    return r ? r->layout(parent, scale) : parent;
}

Rect UIRect::screenRect() const {
    const Canvas* c = canvas();
    return rectOf(&gameObject(), c ? c->scaleFactor() : scaleFor({1080, 1920}));
}

// ---- images ----

void Image::setFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

// ---- buttons ----

void Button::click() {
    if (!isLive() || !interactable || !onClick) return;
    auto fn = onClick;  // the handler may replace or drop its own binding
    fn();
}

void Button::dispatch(Scene& scene) {
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    if (!down && !up) return;
    const Vector3 m = Input::mousePosition();
    const Vector2 p{m.x, m.y};

    // Press comes before release, so a tap that begins and ends in one frame still clicks. Old
    // marks are cleared first, leaving at most one button pressed.
    if (down) {
        for (Component* c : scene.components())
            if (auto* b = dynamic_cast<Button*>(c)) b->pressed_ = false;
        // A button that is not interactable still takes the press from whatever lies below it.
        if (Button* b = buttonAt(scene, p); b && b->interactable) b->pressed_ = true;
    }
    if (up) {
        Button* released = buttonAt(scene, p);
        // Read before the flags are cleared; the handler runs last, when no button is marked any
        // more.
        const bool clicked = released && released->pressed_;
        for (Component* c : scene.components())
            if (auto* b = dynamic_cast<Button*>(c)) b->pressed_ = false;
        if (clicked) released->click();
    }
}

// Objects may share a name: the search goes on past those that are hidden, dying or without a live
// button.
Button* Button::find(Scene& scene, const std::string& objectName) {
    for (const auto& o : scene.objects()) {
        if (o->name() != objectName || !o->alive() || o->destroyPending() || !o->activeInHierarchy()) continue;
        if (auto* b = o->get<Button>(); b && b->isLive()) return b;
    }
    return nullptr;
}

std::optional<Vector2> Button::screenCentre(Scene& scene, const std::string& objectName) {
    const Button* b = find(scene, objectName);
    const UIRect* r = b ? b->gameObject().get<UIRect>() : nullptr;
    if (!r) return std::nullopt;
    const Rect s = r->screenRect();
    return Vector2(s.x + s.width * 0.5f, s.y + s.height * 0.5f);
}
