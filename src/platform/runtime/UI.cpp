#include "platform/runtime/UI.h"

#include "platform/runtime/Input.h"
#include "platform/runtime/Scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

float scaleFor(Vector2 reference, const Rect& area) {
    const float sx = reference.x > 0 ? area.width / reference.x : 1.0f;
    const float sy = reference.y > 0 ? area.height / reference.y : 1.0f;
    const float s = std::min(sx, sy);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

Rect wholeScreen() { return {0, 0, float(Screen::width), float(Screen::height)}; }

bool isWide(const Canvas* c) { return c && c->wide(); }

const Canvas* canvasOf(const GameObject* o) {
    for (; o; o = o->parent())
        if (const auto* c = o->get<Canvas>()) return c;
    return nullptr;
}

bool contains(const Rect& r, Vector2 p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

int sortOrderOf(const GameObject& o) {
    const Canvas* c = canvasOf(&o);
    return c ? c->sortOrder : 0;
}

// The object and its ancestors, root first.
std::vector<const GameObject*> lineage(const GameObject& o) {
    std::vector<const GameObject*> chain;
    for (const GameObject* cur = &o; cur; cur = cur->parent()) chain.push_back(cur);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

size_t indexIn(const std::vector<GameObject*>& v, const GameObject* o) {
    return size_t(std::find(v.begin(), v.end(), o) - v.begin());
}

// Whether `a` draws over `b`: a higher canvas sort order; else later in the hierarchy, where a
// parent draws before its children, earlier siblings before later ones and roots in creation order.
bool drawsAbove(const Scene& scene, const GameObject& a, const GameObject& b) {
    const int sa = sortOrderOf(a), sb = sortOrderOf(b);
    if (sa != sb) return sa > sb;
    const auto la = lineage(a), lb = lineage(b);
    if (la.front() != lb.front()) {
        const auto& objects = scene.objects();
        const auto pos = [&](const GameObject* root) {
            return std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == root; }) -
                   objects.begin();
        };
        return pos(la.front()) > pos(lb.front());
    }
    size_t i = 1;
    while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
    if (i == la.size() || i == lb.size()) return la.size() > lb.size();  // one holds the other
    const auto& siblings = la[i - 1]->children();
    return indexIn(siblings, la[i]) > indexIn(siblings, lb[i]);
}

// The rectangle of an object: the screen at the canvas (or above any canvas), its UIRect inside its
// parent's rectangle below it (or inside the UI area); an object without a UIRect passes its
// parent's rectangle on. Each rect on the way uses the placement of its canvas's shape.
Rect rectOf(const GameObject* o, float scale, bool wide) {
    if (!o || o->get<Canvas>()) return wholeScreen();
    UIRect* r = o->get<UIRect>();
    if (!r) return rectOf(o->parent(), scale, wide);
    r->useShape(wide);
    return r->layout(r->inArea ? Canvas::area() : rectOf(o->parent(), scale, wide), scale);
}

bool hit(const GameObject& obj, Vector2 p) {
    const UIRect* r = obj.get<UIRect>();
    return r && contains(r->screenRect(), p);
}

// Live buttons and images, in the order they went live, so that a tap looks at the few UI
// components rather than the whole scene. A scene torn down without callbacks (the end of an
// engine) leaves expired references, which are dropped.
template <class T>
std::vector<Ref<T>>& live() {
    static std::vector<Ref<T>> list;
    return list;
}

template <class T>
void goLive(T* c) {
    live<T>().emplace_back(c);
}

template <class T>
void goDead(T* c) {
    std::erase_if(live<T>(), [c](const Ref<T>& r) { return !r || r.get() == c; });
}

// The scene's live buttons, and the topmost of its live buttons and tap-taking images under a
// point, if that is a button.
struct TapTargets {
    std::vector<Button*> buttons;
    Button* under = nullptr;
};

TapTargets tapTargets(Scene& scene, Vector2 p) {
    TapTargets out;
    const GameObject* top = nullptr;
    auto consider = [&](const GameObject& obj, Button* b) {
        if (!hit(obj, p)) return;
        if (!top || drawsAbove(scene, obj, *top)) {
            top = &obj;
            out.under = b;
        }
    };
    std::erase_if(live<Button>(), [](const Ref<Button>& r) { return !r; });
    std::erase_if(live<Image>(), [](const Ref<Image>& r) { return !r; });
    for (const Ref<Button>& r : live<Button>()) {
        Button* b = r.get();
        if (&b->scene() != &scene) continue;
        out.buttons.push_back(b);
        consider(b->gameObject(), b);
    }
    for (const Ref<Image>& r : live<Image>()) {
        const Image* img = r.get();
        if (!img->raycastTarget || &img->scene() != &scene) continue;
        const Button* own = img->gameObject().get<Button>();
        if (!(own && own->isLive())) consider(img->gameObject(), nullptr);
    }
    return out;
}

}  // namespace

// ---- layout ----

Rect Canvas::area() {
    const ScreenInsets& in = Screen::safeInsets;
    const float left = std::max(0.0f, in.left), right = std::max(0.0f, in.right), top = std::max(0.0f, in.top);
    const float bottom = std::max({0.0f, in.bottom, Screen::bannerStrip});
    const float w = float(Screen::width) - left - right, h = float(Screen::height) - bottom - top;
    if (!(w > 1 && h > 1)) return wholeScreen();  // insets that leave nothing are not believed
    return {left, bottom, w, h};
}

bool Canvas::wide() const {
    if (cssUnits || wideReference.x <= 0 || wideReference.y <= 0) return false;
    const Rect a = area();
    return a.width > a.height;
}

float Canvas::scaleFactor() const {
    if (cssUnits) return std::isfinite(Screen::pixelRatio) && Screen::pixelRatio > 0 ? Screen::pixelRatio : 1.0f;
    return scaleFor(wide() ? wideReference : referenceSize, area());
}

void UIRect::setWide(Vector2 wideAnchorMin, Vector2 wideAnchorMax, Vector2 wideOffsetMin, Vector2 wideOffsetMax) {
    hasOther_ = true;
    if (wideInUse_) {
        anchorMin = wideAnchorMin;
        anchorMax = wideAnchorMax;
        offsetMin = wideOffsetMin;
        offsetMax = wideOffsetMax;
    } else {
        other_ = {wideAnchorMin, wideAnchorMax, wideOffsetMin, wideOffsetMax};
    }
}

void UIRect::useShape(bool wide) {
    if (!hasOther_ || wide == wideInUse_) return;
    const Placement now{anchorMin, anchorMax, offsetMin, offsetMax};
    anchorMin = other_.anchorMin;
    anchorMax = other_.anchorMax;
    offsetMin = other_.offsetMin;
    offsetMax = other_.offsetMax;
    other_ = now;
    wideInUse_ = wide;
}

UIRect& UIRect::place(Vector2 anchor, Vector2 size, Vector2 position) {
    anchorMin = anchorMax = anchor;
    offsetMin = position - size * 0.5f;
    offsetMax = position + size * 0.5f;
    return *this;
}

UIRect& UIRect::stretch(Vector2 insetMin, Vector2 insetMax) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    offsetMin = insetMin;
    offsetMax = -insetMax;
    return *this;
}

Rect UIRect::layout(const Rect& parent, float scale) const {
    const float x0 = parent.x + anchorMin.x * parent.width + offsetMin.x * scale;
    const float y0 = parent.y + anchorMin.y * parent.height + offsetMin.y * scale;
    const float x1 = parent.x + anchorMax.x * parent.width + offsetMax.x * scale;
    const float y1 = parent.y + anchorMax.y * parent.height + offsetMax.y * scale;
    return {x0, y0, x1 - x0, y1 - y0};
}

const Canvas* UIRect::canvas() const { return canvasOf(&gameObject()); }

Rect UIRect::screenRect() const {
    const Canvas* c = canvas();
    return rectOf(&gameObject(), c ? c->scaleFactor() : scaleFor({1080, 1920}, wholeScreen()), isWide(c));
}

// ---- images ----

void Image::setFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

void Image::OnEnable() { goLive(this); }
void Image::OnDisable() { goDead(this); }

// ---- buttons ----

void Button::OnEnable() { goLive(this); }

void Button::OnDisable() {
    pressed_ = false;
    goDead(this);
}

void Button::click() {
    if (!isLive() || !interactable || !onClick) return;
    auto fn = onClick;  // the handler may replace or drop its own binding
    if (tapped) tapped(true);
    fn();
}

bool Button::clickFirstLive(const std::vector<Ref<Button>>& buttons) {
    for (const Ref<Button>& b : buttons) {
        if (!b || !b->isLive() || !b->interactable || !b->onClick) continue;
        b->click();
        return true;
    }
    return false;
}

bool Button::clickBack(Scene& scene) {
    std::erase_if(live<Button>(), [](const Ref<Button>& r) { return !r; });
    Button* top = nullptr;
    for (const Ref<Button>& r : live<Button>()) {
        Button* b = r.get();
        if (!b->back || !b->interactable || !b->onClick || &b->scene() != &scene) continue;
        if (!top || drawsAbove(scene, b->gameObject(), top->gameObject())) top = b;
    }
    if (!top) return false;
    top->click();
    return true;
}

void Button::dispatch(Scene& scene) {
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    if (!down && !up) return;

    // Only live buttons can be pressed: a button that stops being live lets go (OnDisable). A release
    // seen with a press came first and ends the press before; each edge counts where it happened,
    // however far the pointer moved on within the frame.
    if (up) {
        const TapTargets targets = tapTargets(scene, Input::releasePosition());
        Button* const b = targets.under;
        const bool clicked = b && b->pressed_;
        for (Button* other : targets.buttons) other->pressed_ = false;
        if (clicked) b->click();
    }
    if (down) {
        const TapTargets targets = tapTargets(scene, Input::pressPosition());
        Button* const b = targets.under;
        for (Button* other : targets.buttons) other->pressed_ = false;
        if (b) Input::markPressOnButton();
        if (b && b->interactable) b->pressed_ = true;
        if (b && !b->interactable && tapped) tapped(false);
    }
}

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
