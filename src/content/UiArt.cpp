#include "content/UiArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- shapes: signed distances in pixels (negative inside), y up ----

using Sdf = std::function<float(Vector2)>;
using Paint = std::function<Color(Vector2)>;

Sdf circle(Vector2 c, float r) {
    return [=](Vector2 p) { return glm::length(p - c) - r; };
}

Sdf roundBox(Vector2 c, Vector2 half, float r) {
    return [=](Vector2 p) {
        const Vector2 q = glm::abs(p - c) - half + Vector2(r);
        return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    };
}

Sdf segment(Vector2 a, Vector2 b, float r) {
    return [=](Vector2 p) {
        const Vector2 pa = p - a, ba = b - a;
        const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * h) - r;
    };
}

Sdf polygon(std::vector<Vector2> v) {
    return [v = std::move(v)](Vector2 p) {
        float d = glm::dot(p - v[0], p - v[0]);
        float s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const Vector2 e = v[j] - v[i], w = p - v[i];
            const Vector2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            d = std::min(d, glm::dot(b, b));
            const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Sdf ring(Vector2 c, float r, float width) {
    return [=](Vector2 p) { return std::abs(glm::length(p - c) - r) - width / 2; };
}

std::vector<Vector2> starPoints(Vector2 c, float outer, float inner) {
    std::vector<Vector2> p;
    for (int i = 0; i < 10; ++i) {
        const float a = kPi / 2 + float(i) * kPi / 5;
        const float r = i % 2 ? inner : outer;
        p.push_back(c + r * Vector2(std::cos(a), std::sin(a)));
    }
    return p;
}

Sdf grow(Sdf a, float r) {
    return [a = std::move(a), r](Vector2 p) { return a(p) - r; };
}
Sdf unite(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](Vector2 p) { return std::min(a(p), b(p)); };
}
// A union blended over k pixels.
Sdf blend(Sdf a, Sdf b, float k) {
    return [a = std::move(a), b = std::move(b), k](Vector2 p) {
        const float da = a(p), db = b(p);
        const float h = std::clamp(0.5f + 0.5f * (db - da) / k, 0.0f, 1.0f);
        return db + (da - db) * h - k * h * (1 - h);
    };
}
Sdf cut(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](Vector2 p) { return std::max(a(p), -b(p)); };
}
Sdf meet(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](Vector2 p) { return std::max(a(p), b(p)); };
}
// Everything above the line y = h.
Sdf above(float h) {
    return [h](Vector2 p) { return h - p.y; };
}

Color rgb(int r, int g, int b, float a = 1) { return {float(r) / 255, float(g) / 255, float(b) / 255, a}; }

Paint solid(Color c) {
    return [c](Vector2) { return c; };
}
// From `a` at height `y0` to `b` at height `y1`.
Paint vertical(float y0, Color a, float y1, Color b) {
    return [=](Vector2 p) {
        const float t = std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f);
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
}

// ---- the painter ----

// Premultiplied RGBA with y up, as the engine's textures are.
class Sheet {
public:
    explicit Sheet(int w, int h = 0) : w_(w), h_(h > 0 ? h : w), px_(size_t(w_) * size_t(h_), Vector4(0)) {}

    void fill(const Sdf& shape, const Paint& paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Vector2 p{float(x) + 0.5f, float(y) + 0.5f};
                const float cover = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
                if (cover <= 0) continue;
                const Color c = paint(p);
                put(x, y, c, c.a * cover);
            }
    }
    void fill(const Sdf& shape, Color c) { fill(shape, solid(c)); }
    // The shape over a dark edge `edge` pixels wide round it.
    void outlined(const Sdf& shape, const Paint& paint, float edge, Color edgeColor) {
        fill(grow(shape, edge), edgeColor);
        fill(shape, paint);
    }
    // Paints the alpha of each pixel from a function of its centre (for glows).
    void alpha(const std::function<float(Vector2)>& a, Color c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) put(x, y, c, c.a * std::clamp(a({float(x) + 0.5f, float(y) + 0.5f}), 0.0f, 1.0f));
    }

    std::shared_ptr<Texture> texture(std::string name) const {
        auto t = Texture::make(std::move(name), w_, h_, {0, 0, 0, 0});
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Vector4 v = px_[size_t(y) * size_t(w_) + size_t(x)];
                if (v.a <= 0) continue;
                t->setPixel(x, y, {v.r / v.a, v.g / v.a, v.b / v.a, v.a});
            }
        return t;
    }

private:
    void put(int x, int y, Color c, float a) {
        if (a <= 0) return;
        Vector4& d = px_[size_t(y) * size_t(w_) + size_t(x)];
        d = Vector4(c.r * a, c.g * a, c.b * a, a) + d * (1 - a);
    }

    int w_, h_;
    std::vector<Vector4> px_;
};

// ---- icons ----

constexpr int kS = 128;
const Vector2 kMid{64, 64};
const Color kEdge = rgb(24, 30, 58);
const Paint kGlyph = vertical(16, rgb(214, 224, 244), 112, rgb(255, 255, 255));

// A white glyph with the dark edge.
std::shared_ptr<Texture> glyph(const char* name, const Sdf& shape, float edge = 6) {
    Sheet s(kS);
    s.outlined(shape, kGlyph, edge, kEdge);
    return s.texture(name);
}

std::shared_ptr<Texture> star(const char* name, bool full) {
    Sheet s(kS);
    const Sdf shape = grow(polygon(starPoints({64, 60}, 54, 24)), 4);
    if (full) {
        s.outlined(shape, vertical(14, rgb(255, 166, 0), 112, rgb(255, 240, 120)), 6, rgb(122, 62, 0));
        s.fill(meet(grow(shape, -12), above(66)), {1, 1, 1, 0.35f});
    } else {
        s.outlined(shape, vertical(14, rgb(34, 44, 88), 112, rgb(62, 76, 132)), 6, kEdge);
    }
    return s.texture(name);
}

std::shared_ptr<Texture> speaker(const char* name, bool on) {
    Sheet s(kS);
    const Sdf body = unite(roundBox({30, 64}, {14, 18}, 3), polygon({{36, 46}, {36, 82}, {70, 108}, {70, 20}}));
    s.outlined(body, kGlyph, 6, kEdge);
    if (on) {
        const Sdf wedge = polygon({{70, 64}, {150, 140}, {150, -12}});
        for (float r : {22.0f, 40.0f}) s.outlined(meet(ring({70, 64}, r, 9), wedge), kGlyph, 5, kEdge);
    } else {
        const Sdf cross = unite(segment({86, 46}, {116, 82}, 6), segment({86, 82}, {116, 46}, 6));
        s.outlined(cross, vertical(30, rgb(220, 40, 50), 100, rgb(255, 110, 110)), 5, kEdge);
    }
    return s.texture(name);
}

std::shared_ptr<Texture> arrow(const char* name, bool left) {
    std::vector<Vector2> p{{14, 64}, {60, 108}, {60, 82}, {112, 82}, {112, 46}, {60, 46}, {60, 20}};
    if (!left)
        for (Vector2& v : p) v.x = float(kS) - v.x;
    return glyph(name, grow(polygon(p), 3));
}

std::shared_ptr<Texture> draw(const std::string& name) {
    if (name == "coin") {
        Sheet s(kS);
        s.fill(circle(kMid, 60), rgb(110, 58, 4));
        s.fill(circle(kMid, 55), vertical(10, rgb(236, 140, 10), 118, rgb(255, 232, 110)));
        s.fill(ring(kMid, 43, 5), rgb(214, 124, 10, 0.9f));
        s.fill(circle(kMid, 38), vertical(26, rgb(255, 176, 26), 102, rgb(255, 214, 64)));
        s.outlined(grow(polygon(starPoints({64, 62}, 22, 10)), 1.5f), solid(rgb(255, 246, 180)), 3, rgb(214, 124, 10));
        s.fill(meet(circle({46, 86}, 11), circle(kMid, 52)), {1, 1, 1, 0.6f});
        return s.texture("coin");
    }
    if (name == "starFull") return star("starFull", true);
    if (name == "starEmpty") return star("starEmpty", false);
    if (name == "heart") {
        Sheet s(kS);
        const Sdf shape = blend(unite(circle({42, 78}, 28), circle({86, 78}, 28)),
                                grow(polygon({{22, 70}, {106, 70}, {64, 22}}), 4), 8);
        s.outlined(shape, vertical(20, rgb(214, 24, 60), 106, rgb(255, 112, 132)), 6, rgb(110, 12, 34));
        s.fill(circle({40, 88}, 9), {1, 1, 1, 0.6f});
        return s.texture("heart");
    }
    if (name == "pause") return glyph("pause", unite(roundBox({44, 64}, {13, 40}, 8), roundBox({84, 64}, {13, 40}, 8)));
    if (name == "play") return glyph("play", grow(polygon({{44, 28}, {44, 100}, {102, 64}}), 6));
    if (name == "video") {
        Sheet s(kS);
        s.outlined(roundBox(kMid, {52, 38}, 14), kGlyph, 6, kEdge);
        s.fill(grow(polygon({{52, 44}, {52, 84}, {84, 64}}), 3), kEdge);
        return s.texture("video");
    }
    if (name == "home") {
        const Sdf house = unite(polygon({{14, 62}, {114, 62}, {64, 112}}), roundBox({64, 40}, {34, 28}, 3));
        return glyph("home", cut(grow(house, 2), roundBox({64, 28}, {10, 18}, 2)));
    }
    if (name == "restart") {
        const Vector2 c{64, 60};
        const float r = 36;
        const Sdf gap = polygon({c, c + 90.0f * Vector2(std::cos(kPi / 3), std::sin(kPi / 3)),
                                 c + 90.0f * Vector2(std::cos(2 * kPi / 3), std::sin(2 * kPi / 3))});
        const Vector2 end = c + r * Vector2(std::cos(2 * kPi / 3), std::sin(2 * kPi / 3));
        const Vector2 along{std::sin(2 * kPi / 3), -std::cos(2 * kPi / 3)}, out = glm::normalize(end - c);
        const Sdf head = polygon({end + along * 26.0f, end + out * 22.0f, end - out * 22.0f});
        return glyph("restart", unite(cut(ring(c, r, 15), gap), grow(head, 2)));
    }
    if (name == "soundOn") return speaker("soundOn", true);
    if (name == "soundOff") return speaker("soundOff", false);
    if (name == "arrowLeft") return arrow("arrowLeft", true);
    if (name == "arrowRight") return arrow("arrowRight", false);
    if (name == "distance") {
        Sheet s(kS);
        const Sdf pin = blend(circle({64, 78}, 34), polygon({{34, 70}, {94, 70}, {64, 10}}), 6);
        s.outlined(cut(pin, circle({64, 78}, 13)), vertical(10, rgb(206, 30, 44), 112, rgb(255, 106, 106)), 6,
                   rgb(96, 12, 24));
        s.fill(circle({64, 78}, 13), {1, 1, 1, 1});
        return s.texture("distance");
    }
    if (name == "gift") {
        Sheet s(kS);
        const Color gold = rgb(255, 208, 48);
        s.outlined(unite(ring({46, 100}, 11, 8), ring({82, 100}, 11, 8)), solid(gold), 5, kEdge);
        s.outlined(roundBox({64, 44}, {42, 32}, 6), vertical(12, rgb(200, 30, 56), 76, rgb(250, 84, 100)), 6, kEdge);
        s.outlined(roundBox({64, 82}, {52, 12}, 5), vertical(70, rgb(220, 40, 64), 94, rgb(255, 112, 124)), 6, kEdge);
        s.fill(roundBox({64, 56}, {9, 44}, 2), gold);
        return s.texture("gift");
    }
    if (name == "lock") {
        Sheet s(kS);
        s.outlined(meet(ring({64, 74}, 26, 12), above(60)), kGlyph, 5, kEdge);
        s.outlined(roundBox({64, 44}, {42, 32}, 8), vertical(12, rgb(230, 150, 10), 76, rgb(255, 220, 80)), 6,
                   rgb(110, 58, 4));
        s.fill(unite(circle({64, 52}, 9), roundBox({64, 36}, {4, 12}, 2)), rgb(90, 46, 4));
        return s.texture("lock");
    }
    return nullptr;
}

template <class Key>
class Cache {
public:
    template <class Make>
    std::shared_ptr<Texture> get(const Key& key, Make&& make) {
        std::lock_guard lock(mutex_);
        auto it = made_.find(key);
        if (it == made_.end()) it = made_.emplace(key, make()).first;
        return it->second;
    }

private:
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<Texture>> made_;
};

std::uint32_t packed(Color c) {
    auto b = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

}  // namespace

namespace uiart {

std::shared_ptr<Sprite> gradient(Color top, Color bottom) {
    static Cache<std::pair<std::uint32_t, std::uint32_t>> cache;
    constexpr int kRows = 64;
    // A row more at each end, the same as its neighbour: the sprite leaves them out, so that where
    // the renderer's filter reaches past the sprite's edge it finds the same colour.
    auto texture = cache.get({packed(top), packed(bottom)}, [&] {
        auto t = Texture::make("gradient", 2, kRows + 2);
        for (int y = 0; y < kRows + 2; ++y) {
            const float f = std::clamp((float(y) - 0.5f) / kRows, 0.0f, 1.0f);  // row 0 is the bottom
            const Color c{bottom.r + (top.r - bottom.r) * f, bottom.g + (top.g - bottom.g) * f,
                          bottom.b + (top.b - bottom.b) * f, bottom.a + (top.a - bottom.a) * f};
            for (int x = 0; x < 2; ++x) t->setPixel(x, y, c);
        }
        return t;
    });
    return Sprite::Create(texture, {0, 1, 2, kRows}, {0.5f, 0.5f});
}

std::shared_ptr<Texture> glow() {
    static Cache<int> cache;
    return cache.get(0, [] {
        Sheet s(128);
        s.alpha([](Vector2 p) {
            const float f = std::max(0.0f, 1 - glm::length(p - kMid) / 64);
            return f * f;
        }, {1, 1, 1, 1});
        return s.texture("glow");
    });
}

std::shared_ptr<Texture> rays() {
    static Cache<int> cache;
    return cache.get(0, [] {
        Sheet s(256);
        const Vector2 c{128, 128};
        s.alpha([c](Vector2 p) {
            const Vector2 d = p - c;
            const float r = glm::length(d) / 128;
            const float ray = std::clamp((0.5f + 0.5f * std::cos(12 * std::atan2(d.y, d.x)) - 0.35f) * 3, 0.0f, 1.0f);
            const float fade = std::clamp(1 - r, 0.0f, 1.0f);
            return ray * fade * std::min(1.0f, r * 6) * 0.9f;
        }, {1, 1, 1, 1});
        return s.texture("rays");
    });
}

std::shared_ptr<Texture> icon(const std::string& name) {
    static Cache<std::string> cache;
    return cache.get(name, [&] { return draw(name); });
}

}  // namespace uiart
