/*
 * Builds textures, sprites and meshes in memory and does the camera's matrix work. Pixels are four
 * bytes each, red, green, blue and alpha, row after row. The mesh builders emit triangles that are
 * clockwise seen from the front, in a space with +Z forward, and append merges one mesh into
 * another. Cameras join a shared list when enabled and leave it when disabled, and the front of
 * that list is the main camera.
 */
#include "platform/runtime/Render.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

std::shared_ptr<Texture> Texture::make(std::string name, int w, int h, Color fill) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = std::max(w, 1);
    t->height = std::max(h, 1);
    // The buffer must have its full size before painting, because setPixel ignores pixels that lie
    // beyond it.
    t->pixels.resize(size_t(t->width) * size_t(t->height) * 4);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) t->setPixel(x, y, fill);
    return t;
}

std::shared_ptr<Texture> Texture::fromPixels(std::string name, int w, int h, std::vector<std::uint8_t> rgba) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = std::max(w, 1);
    t->height = std::max(h, 1);
    // Data that is too short is padded with zero bytes, which read as transparent black, and data
    // that is too long is cut, so the buffer matches the size.
    rgba.resize(size_t(t->width) * size_t(t->height) * 4, 0);
    t->pixels = std::move(rgba);
    return t;
}

// Adding a half rounds to the nearest byte: 0.5 becomes 127.5, then 128. Values outside 0 to 1 are
// clamped first.
static std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void Texture::setPixel(int x, int y, Color c) {
    // A negative coordinate wraps to a huge offset here, but the sign tests below return before it
    // is used.
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    // Outside the picture, or its pixels released to the GPU: nothing to paint.
    if (x < 0 || y < 0 || x >= width || y >= height || at + 4 > pixels.size()) return;
    auto* p = &pixels[at];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

Color Texture::getPixel(int x, int y) const {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    if (x < 0 || y < 0 || x >= width || y >= height || at + 4 > pixels.size()) return {0, 0, 0, 0};
    const auto* p = &pixels[at];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float ppu) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = ppu;
    return s;
}

// On a 200 by 100 texture, a rect at (50, 25) of size 100 by 50 gives (0.25, 0.25, 0.5, 0.5). A
// rect that hangs over an edge is cut there: x 150 with width 100 keeps only a width of 0.25.
// Without a texture the result is the full unit square.
Rect Sprite::uvRect() const {
    if (!texture || texture->width <= 0 || texture->height <= 0) return {0, 0, 1, 1};
    const float tw = float(texture->width), th = float(texture->height);
    const float x0 = std::clamp(rect.x / tw, 0.0f, 1.0f), y0 = std::clamp(rect.y / th, 0.0f, 1.0f);
    const float x1 = std::clamp((rect.x + rect.width) / tw, 0.0f, 1.0f);
    const float y1 = std::clamp((rect.y + rect.height) / th, 0.0f, 1.0f);
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// A name that was not set reads as zero, as in the other getters; HasProperty tells that apart
// from a stored zero.
float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0 : it->second;
}
Vector4 Material::GetVector(const std::string& name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? Vector4(0) : it->second;
}
Color Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color{0, 0, 0, 0} : it->second;
}
bool Material::HasProperty(const std::string& name) const {
    return floats_.count(name) || vectors_.count(name) || colors_.count(name);
}

// ---- meshes ----

// A face from its corners as seen from the front: bottom-right, bottom-left, top-left, top-right
// (clockwise), with the texture upright on it.
static void addQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    // Indices count from the start of the whole mesh, so the base is taken before the corners are
    // added.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uv.insert(m.uv.end(), {Vector2(1, 0), Vector2(0, 0), Vector2(0, 1), Vector2(1, 1)});
    // Two triangles share the diagonal from a to c.
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Faces share no corners, because each needs its own normal and texture coordinates: 24 vertices
// and 36 indices in all.
std::shared_ptr<Mesh> Mesh::box(Vector3 s) {
    auto m = std::make_shared<Mesh>();
    m->name = "box";
    const Vector3 h = s * 0.5f;
    // Clockwise seen from outside.
    addQuad(*m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
    addQuad(*m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1});
    addQuad(*m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0});
    addQuad(*m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0});
    addQuad(*m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});
    addQuad(*m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0});
    return m;
}

// The axis runs along Y through the origin. Each segment adds one side face and a triangle for
// each cap, 10 vertices and 12 indices, so 6 segments give 60 and 72.
std::shared_ptr<Mesh> Mesh::cylinder(float r, float height, int seg) {
    auto m = std::make_shared<Mesh>();
    m->name = "cylinder";
    seg = std::max(seg, 3);
    const float h = height * 0.5f;
    for (int i = 0; i < seg; ++i) {
        const float a0 = glm::two_pi<float>() * float(i) / float(seg);
        const float a1 = glm::two_pi<float>() * float(i + 1) / float(seg);
        const Vector3 p0(std::cos(a0) * r, 0, std::sin(a0) * r), p1(std::cos(a1) * r, 0, std::sin(a1) * r);
        // One normal for the whole side face, taken at its middle, makes the sides shade flat and
        // not rounded.
        const Vector3 n = glm::normalize((p0 + p1) * 0.5f);
        addQuad(*m, p1 + Vector3(0, -h, 0), p0 + Vector3(0, -h, 0), p0 + Vector3(0, h, 0), p1 + Vector3(0, h, 0), n);
        // Caps as fans of triangles.
        const auto base = static_cast<std::uint32_t>(m->vertices.size());
        // The top triangle runs centre, p1, p0 and the bottom one centre, p0, p1; the swap keeps
        // both clockwise seen from outside.
        m->vertices.insert(m->vertices.end(), {Vector3(0, h, 0), p1 + Vector3(0, h, 0), p0 + Vector3(0, h, 0),
                                               Vector3(0, -h, 0), p0 + Vector3(0, -h, 0), p1 + Vector3(0, -h, 0)});
        m->normals.insert(m->normals.end(), {Vector3(0, 1, 0), Vector3(0, 1, 0), Vector3(0, 1, 0), Vector3(0, -1, 0),
                                             Vector3(0, -1, 0), Vector3(0, -1, 0)});
        // Every cap vertex uses the middle of the texture, so the caps show a single colour from
        // it.
        m->uv.insert(m->uv.end(), 6, Vector2(0.5f, 0.5f));
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5});
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float r, int seg, int rings) {
    auto m = std::make_shared<Mesh>();
    m->name = "sphere";
    seg = std::max(seg, 3);
    rings = std::max(rings, 2);
    // Rings go from the bottom pole to the top one. Each has seg + 1 vertices, the last on the
    // same spot as the first, so that u can reach 1 at the seam. With 8 segments and 4 rings that
    // is 5 times 9, or 45 vertices.
    for (int j = 0; j <= rings; ++j) {
        const float v = float(j) / float(rings);
        const float phi = glm::pi<float>() * v;
        for (int i = 0; i <= seg; ++i) {
            const float u = float(i) / float(seg);
            const float th = glm::two_pi<float>() * u;
            const Vector3 n(std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th));
            m->vertices.push_back(n * r);
            m->normals.push_back(n);
            m->uv.emplace_back(u, v);
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            // b lies straight above a in the next ring. With 8 segments, j = 1 and i = 2 give a =
            // 11 and b = 20. At the poles one triangle of each pair has no area.
            const auto a = std::uint32_t(j * (seg + 1) + i), b = a + std::uint32_t(seg + 1);
            m->indices.insert(m->indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::quad(Vector2 s) {
    auto m = std::make_shared<Mesh>();
    m->name = "quad";
    const Vector2 h = s * 0.5f;
    // The face looks towards -Z, so a camera looking along +Z sees its front.
    addQuad(*m, {h.x, -h.y, 0}, {-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {0, 0, -1});
    return m;
}

// The other mesh must not be this one, since its arrays are read while these grow.
void Mesh::append(const Mesh& o, const glm::mat4& t) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale; it
    // needs a transform with no zero scale.
    const glm::mat3 nt = glm::transpose(glm::inverse(glm::mat3(t)));
    for (size_t i = 0; i < o.vertices.size(); ++i) {
        vertices.push_back(Vector3(t * glm::vec4(o.vertices[i], 1)));
        normals.push_back(i < o.normals.size() ? glm::normalize(nt * o.normals[i]) : Vector3(0, 1, 0));
        uv.push_back(i < o.uv.size() ? o.uv[i] : Vector2(0));
    }
    if (!o.colors.empty() || !colors.empty()) {
        // Colours are either absent or one per vertex. Adding 3 coloured vertices to 4 uncoloured
        // ones first fills in 4 whites, then adds the 3.
        colors.resize(base, Color::white());
        for (size_t i = 0; i < o.vertices.size(); ++i) colors.push_back(i < o.colors.size() ? o.colors[i] : Color::white());
    }
    for (auto idx : o.indices) indices.push_back(base + idx);
    ++version;
}

// ---- renderers ----

Material& MeshRenderer::ownMaterial() {
    // The copy is made on the first call and again whenever another material has been assigned
    // since. Changes made through the result therefore leave the shared material, and the other
    // renderers using it, as they were.
    if (!own_ || material != own_) {
        own_ = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
        material = own_;
    }
    return *own_;
}

// ---- camera ----

// Live cameras in the order they went live. A scene torn down without callbacks (the end of an
// engine) leaves expired references behind, which are skipped and dropped.
static std::vector<Ref<Camera>>& liveCameras() {
    static std::vector<Ref<Camera>> cams;
    return cams;
}

Camera* Camera::main() {
    auto& cams = liveCameras();
    // Expired entries go first, so the front entry can be returned without a further check.
    std::erase_if(cams, [](const Ref<Camera>& c) { return !c; });
    return cams.empty() ? nullptr : cams.front().get();
}

void Camera::OnEnable() { liveCameras().emplace_back(this); }
void Camera::OnDisable() {
    std::erase_if(liveCameras(), [this](const Ref<Camera>& c) { return !c || c.get() == this; });
}

// The object's scale is left out, so scaling it or its parents does not stretch the view, though a
// parent's scale still shifts the position.
glm::mat4 Camera::viewMatrix() const {
    const GameObject& o = gameObject();
    const glm::mat4 placement = glm::translate(glm::mat4(1), o.position()) * glm::mat4_cast(o.rotation());
    // The camera's own frame has +Z forward; GL's eye space looks down -Z.
    return glm::scale(glm::mat4(1), Vector3(1, 1, -1)) * glm::inverse(placement);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // An aspect that is zero, negative or not finite, as from a window with no height, falls back
    // to 1.
    const float a = aspect > 0 && std::isfinite(aspect) ? aspect : 1.0f;
    // The near plane stays above zero and the far plane beyond it, or the projection would divide
    // by zero. Clips of 0 and 0 become 0.0001 and 0.0001001.
    const float n = std::max(nearClip, 1e-4f);
    const float f = std::max(farClip, n * 1.001f);
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    return glm::perspective(glm::radians(fov), a, n, f);
}

// A point straight ahead has clip x 0 and lands at 540 on a screen 1080 wide. The returned z is
// the distance in front of the camera and is negative behind it, where x and y come out mirrored,
// so callers need to look at z first.
Vector3 Camera::worldToScreenPoint(const Vector3& world, Vector2 screenSize) const {
    const glm::vec4 eye = viewMatrix() * glm::vec4(world, 1);
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    const glm::vec4 clip = projectionMatrix(aspect) * eye;
    // In the camera's own plane w is 0, and this keeps the division finite.
    const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    return {(clip.x / w * 0.5f + 0.5f) * screenSize.x, (clip.y / w * 0.5f + 0.5f) * screenSize.y, -eye.z};
}
