#include "content/Sky.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr float kDistance = 300;    // in front of the camera, within its far plane
constexpr float kHalfHeight = 200;  // beyond the 30 degrees above and below the view's middle
constexpr float kHalfWidth = 420;   // wide enough for a landscape screen
constexpr int kWidth = 512, kHeight = 256;
const Color kZenith{0.29f, 0.56f, 0.93f, 1};

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Color mix(Color a, Color b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1}; }

// Degrees above the horizon of a texture row, for a camera `pitch` degrees down.
float elevation(int row, float pitch) {
    const float y = ((float(row) + 0.5f) / kHeight - 0.5f) * 2 * kHalfHeight;
    return std::atan2(y, kDistance) * 180 / glm::pi<float>() - pitch;
}

std::shared_ptr<Texture> paintSky(float pitch, Color horizon) {
    auto tex = Texture::make("sky", kWidth, kHeight, horizon);
    // The top of a portrait screen is 30 degrees above the view's middle: the blue deepens up to it.
    const float span = std::max(8.0f, 30 - pitch);
    for (int y = 0; y < kHeight; ++y) {
        const Color c = mix(horizon, kZenith, smooth(elevation(y, pitch) / span));
        for (int x = 0; x < kWidth; ++x) tex->setPixel(x, y, c);
    }
    // Clouds: clusters of soft puffs a little above the horizon, whiter on top.
    struct Puff {
        float x, up, rx, ry;  // centre (texture column, degrees above the horizon), radii in pixels
    };
    const Puff puffs[] = {
        {40, 2.2f, 38, 11},  {78, 3.0f, 30, 12},  {110, 2.0f, 26, 8}, {205, 4.2f, 44, 13},
        {245, 5.0f, 34, 14}, {282, 4.0f, 28, 10}, {350, 1.8f, 30, 8}, {380, 2.6f, 26, 10},
        {440, 3.6f, 40, 12}, {478, 4.4f, 30, 12}, {150, 6.5f, 22, 7}, {318, 7.0f, 20, 6},
    };
    // The first row above the horizon, and how many rows a degree takes there.
    int horizonRow = 0;
    while (horizonRow < kHeight - 1 && elevation(horizonRow, pitch) < 0) ++horizonRow;
    const float rowsPerDegree = horizonRow + 1 < kHeight
                                    ? 1 / std::max(elevation(horizonRow + 1, pitch) - elevation(horizonRow, pitch), 1e-3f)
                                    : 1.0f;
    const Color white{1, 1, 1, 1}, shade{0.86f, 0.9f, 0.97f, 1};
    for (const Puff& p : puffs) {
        const float cy = float(horizonRow) + p.up * rowsPerDegree;
        for (int y = std::max(0, int(cy - p.ry - 2)); y < std::min(kHeight, int(cy + p.ry + 2)); ++y)
            for (int dx = int(-p.rx - 2); dx <= int(p.rx + 2); ++dx) {
                const int x = ((int(p.x) + dx) % kWidth + kWidth) % kWidth;
                const float u = float(dx) / p.rx, v = (float(y) - cy) / p.ry;
                const float d = std::sqrt(u * u + v * v);
                const float a = 0.9f * smooth((1 - d) / 0.35f);
                if (a <= 0) continue;
                const Color cloud = mix(shade, white, smooth(0.5f + 0.5f * v));
                tex->setPixel(x, y, mix(tex->getPixel(x, y), cloud, a));
            }
    }
    tex->releasePixels = true;  // painted once: only the GPU needs it after
    return tex;
}

// One picture per pitch and horizon, drawn on first use and kept while a scene shows it (the
// splash's sky is not kept through the runs: the driver's copy of it takes most of a megabyte);
// a prepared one is kept for good.
std::shared_ptr<Texture> skyTexture(float pitch, Color horizon, bool keep = false) {
    static std::mutex lock;
    static std::map<std::pair<int, std::uint32_t>, std::weak_ptr<Texture>> made;
    static std::vector<std::shared_ptr<Texture>> kept;
    const auto byte = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    const std::pair key{int(std::lround(pitch * 10)), byte(horizon.r) << 16 | byte(horizon.g) << 8 | byte(horizon.b)};
    const std::lock_guard<std::mutex> hold(lock);
    std::shared_ptr<Texture> tex = made[key].lock();
    if (!tex) {
        tex = paintSky(pitch, horizon);
        made[key] = tex;
    }
    if (keep && std::find(kept.begin(), kept.end(), tex) == kept.end()) kept.push_back(tex);
    return tex;
}

}  // namespace

void prepareSky(float pitch, Color horizon) { skyTexture(pitch, horizon, true); }

GameObject& buildSky(Scene& scene, GameObject& camera, float pitch, Color horizon) {
    GameObject& sky = scene.create("Sky", &camera);
    sky.setLocalPosition({0, 0, kDistance});
    auto material = std::make_shared<Material>("unlit", Color::white());
    material->mainTexture = skyTexture(pitch, horizon);
    material->SetFloat("_NoFog", 1);
    material->backdrop = true;
    sky.add<MeshRenderer>(Mesh::quad({2 * kHalfWidth, 2 * kHalfHeight}), std::move(material));
    return sky;
}
