// The pickups' cards and the lava, drawn in code. A card must read at a glance from a running
// street: a disc in the kind's colour lights up behind the picture, and a white rim with a dark edge
// sets it off the grey road. The cards are cut out by alpha on the track, so every edge is drawn
// solid and only the space outside the disc and the picture is transparent.
#include "content/StreetArt.h"

#include "content/Pictures.h"
#include "content/Raster.h"
#include "pickups/Catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace streetart {
namespace {

using V = Vector2;

constexpr float kDiscRadius = 57;       // the rim's outer edge; the dark edge lies round it
constexpr float kPictureScale = 0.84f;  // the picture over the disc, so its corners stay inside the cell
const V kMid{kCell / 2.0f, kCell / 2.0f};

struct DiscTone {
    Color centre, edge;
};

// Power-ups blue, lives and the bag of gold violet, collectibles gold.
enum Kind { kPowerUp, kSpecial, kCollectible, kKinds };
const DiscTone kTones[kKinds] = {
    {rgb(214, 244, 255), rgb(48, 150, 236)},
    {rgb(252, 228, 255), rgb(176, 86, 226)},
    {rgb(255, 252, 228), rgb(255, 188, 52)},
};

Kind kindOf(const PickupType& row) {
    if (row.kind == PickupClass::PowerUp) return kPowerUp;
    if (row.kind == PickupClass::Life || row.kind == PickupClass::Bag) return kSpecial;
    return kCollectible;
}

Raster disc(const DiscTone& t) {
    Raster r(kCell, kCell);
    r.fill(shape::circle(kMid, kDiscRadius + 2.5f), rgb(40, 24, 48));
    r.fill(shape::circle(kMid, kDiscRadius), rgb(255, 255, 255));
    const float inner = kDiscRadius - 5;
    r.fill(shape::circle(kMid, inner), paint::radial(kMid - V(8, 10), inner + 10, t.centre, t.edge));
    // Light catches the rim at the top left.
    r.fill(shape::arc(kMid, inner - 5, 200, 255, 4), Color{1, 1, 1, 0.55f});
    return r;
}

// Premultiplied RGBA of a texel; transparent outside the texture.
Vector4 texel(const Texture& t, int x, int y) {
    if (x < 0 || y < 0 || x >= t.width || y >= t.height) return Vector4(0);
    const std::uint8_t* p = &t.pixels[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
    const float a = float(p[3]) / 255;
    return {float(p[0]) / 255 * a, float(p[1]) / 255 * a, float(p[2]) / 255 * a, a};
}

Vector4 bilinear(const Texture& t, float x, float y) {
    const float fx = std::floor(x - 0.5f), fy = std::floor(y - 0.5f);
    const float ax = x - 0.5f - fx, ay = y - 0.5f - fy;
    const int ix = int(fx), iy = int(fy);
    const Vector4 bottom = glm::mix(texel(t, ix, iy), texel(t, ix + 1, iy), ax);
    const Vector4 top = glm::mix(texel(t, ix, iy + 1), texel(t, ix + 1, iy + 1), ax);
    return glm::mix(bottom, top, ay);
}

std::uint8_t byte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Lays the card of `picture` over `back` into the atlas's pixels with its bottom-left corner at
// (x0, y0). Both textures have row 0 at the bottom, as the atlas has.
void putCard(std::vector<std::uint8_t>& atlas, int atlasWidth, int x0, int y0, const Texture& back, const Texture& picture) {
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const V at = (V(float(x) + 0.5f, float(y) + 0.5f) - kMid) / kPictureScale + kMid;
            const Vector4 src = bilinear(picture, at.x * float(picture.width) / kCell, at.y * float(picture.height) / kCell);
            const Vector4 dst = texel(back, x, y);
            const Vector4 out = src + dst * (1 - src.a);
            std::uint8_t* p = &atlas[(size_t(y0 + y) * size_t(atlasWidth) + size_t(x0 + x)) * 4];
            if (out.a > 0) {
                p[0] = byte(out.r / out.a);
                p[1] = byte(out.g / out.a);
                p[2] = byte(out.b / out.a);
            }
            p[3] = byte(out.a);
        }
}

// A small integer hash to [0, 1), for the lava's plates.
float hash01(int i, int j, int k) {
    std::uint32_t h = std::uint32_t(i) * 374761393u + std::uint32_t(j) * 668265263u + std::uint32_t(k) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFFu) / 16777216.0f;
}

float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

const std::vector<std::string>& pickupTags() {
    // Every kind of the pickup table with a picture, in the table's order.
    static const std::vector<std::string> tags = [] {
        std::vector<std::string> v;
        for (const PickupType& row : pickupTypes())
            if (*row.picture) v.emplace_back(row.tag);
        return v;
    }();
    return tags;
}

std::shared_ptr<Texture> pickupPicture(const std::string& tag) {
    const PickupType* row = findPickup(tag);
    if (!row || !*row->picture) return nullptr;
    if (row->kind == PickupClass::PowerUp) return pictures::powerUpPicture(row->picture);
    return pictures::pictureForTag(tag);
}

const Rect* PickupAtlas::cell(const std::string& tag) const {
    const auto it = cells.find(tag);
    return it == cells.end() ? nullptr : &it->second;
}

namespace {

PickupAtlas drawAtlas() {
    constexpr int kWidth = kAtlasColumns * kCell, kHeight = kAtlasRows * kCell;
    PickupAtlas atlas;
    std::vector<std::uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0);
    std::array<std::shared_ptr<Texture>, kKinds> backs;
    for (int k = 0; k < kKinds; ++k) backs[size_t(k)] = disc(kTones[k]).texture("disc");
    int i = 0;
    for (const std::string& tag : pickupTags()) {
        const auto picture = pickupPicture(tag);
        if (!picture || i >= kAtlasColumns * kAtlasRows) continue;
        const int col = i % kAtlasColumns, row = i / kAtlasColumns;
        ++i;
        putCard(pixels, kWidth, col * kCell, row * kCell, *backs[size_t(kindOf(pickupType(tag)))], *picture);
        atlas.cells[tag] = {float(col) / kAtlasColumns, float(row) / kAtlasRows, 1.0f / kAtlasColumns, 1.0f / kAtlasRows};
    }
    atlas.texture = Texture::fromPixels("pickupAtlas", kWidth, kHeight, std::move(pixels));
    atlas.texture->releasePixels = true;  // drawn once here; only the GPU needs it after
    return atlas;
}

std::shared_ptr<Texture> drawLava() {
    // Plates round jittered points on a grid that wraps, so the tile repeats without a seam; the
    // cracks run where two plates meet, wavy and of changing width, and the rock glows hotter
    // towards them. Every wave has a whole number of periods over the tile, so it wraps too.
    constexpr int kSize = 128, kGrid = 4;
    constexpr float kPlate = float(kSize) / kGrid;
    constexpr float kTurn = glm::two_pi<float>() / kSize;
    auto wrap = [](int i) { return ((i % kGrid) + kGrid) % kGrid; };
    auto seed = [&](int i, int j) {
        const int wi = wrap(i), wj = wrap(j);
        return V((float(i) + 0.2f + 0.6f * hash01(wi, wj, 0)) * kPlate,
                 (float(j) + 0.2f + 0.6f * hash01(wi, wj, 1)) * kPlate);
    };
    const Color crust = rgb(104, 14, 6), deep = rgb(170, 30, 8), hot = rgb(248, 104, 16), vein = rgb(255, 204, 52),
                core = rgb(255, 248, 190);
    auto tex = Texture::make("lava", kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const V warp{3.0f * std::sin(kTurn * (2 * fy + fx)) + 1.5f * std::sin(kTurn * 5 * fy),
                         3.0f * std::sin(kTurn * (3 * fx - fy)) + 1.5f * std::sin(kTurn * 4 * fx)};
            V p = V(fx, fy) + warp;
            p = V(std::fmod(p.x + kSize, float(kSize)), std::fmod(p.y + kSize, float(kSize)));
            const int ci = int(p.x / kPlate), cj = int(p.y / kPlate);
            float f1 = 1e9f, f2 = 1e9f;
            int nearest = 0;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    const float d = glm::length(p - seed(ci + di, cj + dj));
                    if (d < f1) {
                        f2 = f1;
                        f1 = d;
                        nearest = wrap(ci + di) * kGrid + wrap(cj + dj);
                    } else if (d < f2) {
                        f2 = d;
                    }
                }
            const float gap = f2 - f1;  // twice the way to the nearest crack
            const float width = 1 + 0.45f * std::sin(kTurn * (3 * fx + 2 * fy)) * std::sin(kTurn * (fx - 3 * fy));
            const float crack = 1 - smoothstep(1.5f * width, 6.0f * width, gap);
            const float glow = 1 - smoothstep(0.0f, 0.7f * kPlate, gap);
            const float shade = 0.3f * hash01(nearest, 7, 2);
            Color c = mixColor(crust, deep, std::clamp(f1 / (0.45f * kPlate) + shade, 0.0f, 1.0f));
            c = mixColor(c, hot, glow * glow);
            c = mixColor(c, vein, crack);
            c = mixColor(c, core, smoothstep(0.6f, 1.0f, crack));
            tex->setPixel(x, y, c);
        }
    tex->releasePixels = true;
    return tex;
}

}  // namespace

PickupAtlas makePickupAtlas() {
    static const PickupAtlas atlas = drawAtlas();
    return atlas;
}

std::shared_ptr<Texture> lavaTexture() {
    static const std::shared_ptr<Texture> lava = drawLava();
    return lava;
}

}  // namespace streetart
