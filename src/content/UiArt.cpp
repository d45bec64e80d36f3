/*
 * Draws the UI's textures in memory and keeps each one in a cache private to its function, so
 * later calls with the same key share the first drawing. The glow and the rays are pure white with
 * their shape in the alpha alone. Icon names other than "video" go straight to pictures::icon.
 */
#include "content/UiArt.h"

#include "content/Pictures.h"
#include "content/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace {

const Color kInk = rgb(40, 24, 48);

template <class Key>
class Cache {
public:
    template <class Make>
    std::shared_ptr<Texture> get(const Key& key, Make&& make) {
        // The lock is held while make() runs, so callers asking at once share one drawing; a maker
        // that asked its own cache again would deadlock.
        std::lock_guard lock(mutex_);
        auto it = made_.find(key);
        if (it == made_.end()) it = made_.emplace(key, make()).first;
        return it->second;
    }

private:
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<Texture>> made_;
};

// Rounds each channel to a byte to serve as a map key: 0.5 becomes 128. Colours that round alike
// share one gradient.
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
            // Taken at the row's middle: y = 32 gives 31.5 / 64, about 0.49.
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
        Raster r(128, 128);
        const Vector2 mid{64, 64};
        r.fill(shape::circle(mid, 64), [mid](Vector2 p) {
            // Squaring the falloff leaves an alpha of 0.25 halfway out.
            const float f = std::max(0.0f, 1 - glm::length(p - mid) / 64);
            return Color{1, 1, 1, f * f};
        });
        return r.texture("glow");
    });
}

std::shared_ptr<Texture> rays() {
    static Cache<int> cache;
    return cache.get(0, [] {
        Raster r(256, 256);
        const Vector2 mid{128, 128};
        r.fill(shape::circle(mid, 128), [mid](Vector2 p) {
            const Vector2 d = p - mid;
            const float at = glm::length(d) / 128;
            // The cosine peaks 12 times a turn; cutting off 0.35 and scaling by 3 gives flat rays
            // with soft sides and clear gaps.
            const float ray = std::clamp((0.5f + 0.5f * std::cos(12 * std::atan2(d.y, d.x)) - 0.35f) * 3, 0.0f, 1.0f);
            // The factor at * 6 fades the rays in from the centre, where they would merge: at a
            // sixth of the radius a ray's alpha is 5/6 * 0.9 = 0.75.
            return Color{1, 1, 1, ray * std::clamp(1 - at, 0.0f, 1.0f) * std::min(1.0f, at * 6) * 0.9f};
        });
        return r.texture("rays");
    });
}

std::shared_ptr<Texture> icon(const std::string& name) {
    if (name != "video") return pictures::icon(name);
    static Cache<int> cache;
    return cache.get(0, [] {
        // A white screen with a play mark cut through it, in the style of the game's glyphs.
        Raster r(128, 128);
        const Shape screen = shape::roundRect({64, 64}, {48, 36}, 12);
        const Shape mark = shape::polygon({{52, 44}, {86, 64}, {52, 84}}).grown(-3).grown(3);
        r.draw(screen - mark, paint::linear({0, 28}, {0, 100}, {1, 1, 1, 1}, rgb(214, 224, 240)), kInk, 4);
        r.dropShadow({2, 4}, 5, Color{0.05f, 0.02f, 0.1f, 0.4f});
        return r.texture("video");
    });
}

}  // namespace uiart
