/*
 * Generates low-poly meshes, maps and colours their surfaces, wraps them as scene objects and
 * paints texture pixels. Most solids are stacks of rings that loft joins into bands, and all
 * generated faces pass through addFace, which settles winding and gives each face its own vertices
 * with a flat normal. The surface helpers rely on those separate vertices and edit a finished mesh
 * in place. Painter works in coordinates local to its area, with y upward, and clips to that area
 * before it touches the texture.
 */
#include "content/ModelKit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace kit {

namespace {

// The empty case returns the origin instead of dividing by zero.
Vector3 centroid(const std::vector<Vector3>& pts) {
    Vector3 c(0);
    for (const auto& p : pts) c += p;
    return pts.empty() ? c : c / float(pts.size());
}

// A convex polygon as one flat face, turned so that its normal points along `outward`.
void addFace(Mesh& m, std::vector<Vector3> poly, Vector3 outward) {
    if (poly.size() < 3) return;
    // Newell's normal: the polygon's area vector, right-handed in its order.
    Vector3 n(0);
    // Summing over all edges needs no particular corner, so repeated points do no harm. The length
    // is twice the area: a unit square in the xy plane gives n.z = 2.
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vector3& a = poly[i];
        const Vector3& b = poly[(i + 1) % poly.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    const float len = glm::length(n);
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(len > 1e-9f)) return;  // degenerate: no area
    n /= len;
    // Front faces wind so that cross(b - a, c - a) points out of them.
    if (glm::dot(n, outward) < 0) {
        // Order and normal are flipped together; flipping only one would light the face from the
        // wrong side.
        std::reverse(poly.begin(), poly.end());
        n = -n;
    }
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const auto& p : poly) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        // Placeholder coordinates keep the arrays equally long until mapBox or mapSwatch sets real
        // ones.
        m.uv.emplace_back(0, 0);
    }
    // A fan from the first corner, correct for convex polygons only: a quad yields (0, 1, 2) and
    // (0, 2, 3).
    for (std::uint32_t i = 1; i + 1 < poly.size(); ++i) m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
}

}  // namespace

// Read right to left: scale, then rotation, then translation, so the position is not affected by
// the other two.
glm::mat4 at(Vector3 position, Vector3 euler, Vector3 scale) {
    return glm::translate(glm::mat4(1), position) * glm::mat4_cast(mathf::fromEuler(euler)) *
           glm::scale(glm::mat4(1), scale);
}

Ring roundedRect(float y, float hx, float hz, float bevel, Vector2 o) {
    // The upper bound is kept from falling below the lower one, as std::clamp requires. Since the
    // bevel never reaches 0, sizes above that margin give eight distinct points, and two such
    // rings can always be lofted together.
    const float b = std::clamp(bevel, 0.0005f, std::max(std::min(hx, hz) - 0.0005f, 0.0005f));
    return {{o.x + hx, y, o.y + hz - b}, {o.x + hx - b, y, o.y + hz}, {o.x - hx + b, y, o.y + hz},
            {o.x - hx, y, o.y + hz - b}, {o.x - hx, y, o.y - hz + b}, {o.x - hx + b, y, o.y - hz},
            {o.x + hx - b, y, o.y - hz}, {o.x + hx, y, o.y - hz + b}};
}

// Runs from +x towards +z like roundedRect, so with n = 8 the two kinds of ring have matching
// corners and can be joined by loft. Fewer than 3 points are raised to 3.
Ring ellipse(float y, float rx, float rz, int n, Vector2 o) {
    n = std::max(n, 3);
    Ring r;
    r.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Start half a step round so that a square (n = 4) sits flat to the axes.
        const float a = glm::two_pi<float>() * (float(i) + 0.5f) / float(n);
        r.emplace_back(o.x + std::cos(a) * rx, y, o.y + std::sin(a) * rz);
    }
    return r;
}

// Joins neighbouring rings point by point, so they need equal counts and the same starting
// direction. A ring of one point acts as an apex and gives triangles instead of quads.
Mesh loft(const std::vector<Ring>& rings, bool caps) {
    Mesh m;
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const Ring& a = rings[i];
        const Ring& b = rings[i + 1];
        // Pairs without any surface, empty or point to point, are skipped; a mismatched pair
        // leaves a gap rather than failing.
        if (a.empty() || b.empty() || (a.size() == 1 && b.size() == 1)) continue;
        const size_t n = std::max(a.size(), b.size());
        if ((a.size() != 1 && a.size() != n) || (b.size() != 1 && b.size() != n)) continue;  // mismatched rings
        const Vector3 mid = (centroid(a) + centroid(b)) * 0.5f;
        for (size_t j = 0; j < n; ++j) {
            const size_t k = (j + 1) % n;
            // An apex supplies its single point for both ends of the edge.
            const Vector3 a0 = a[a.size() == 1 ? 0 : j], a1 = a[a.size() == 1 ? 0 : k];
            const Vector3 b0 = b[b.size() == 1 ? 0 : j], b1 = b[b.size() == 1 ? 0 : k];
            std::vector<Vector3> face;
            if (a.size() == 1) face = {a0, b0, b1};
            else if (b.size() == 1) face = {a0, a1, b0};
            else face = {a0, a1, b1, b0};
            // Away from the middle of the band counts as outward, which holds for convex rings but
            // not for strongly dented ones.
            addFace(m, face, centroid(face) - mid);
        }
    }
    if (caps && rings.size() >= 2) {
        // Each cap faces away from the neighbouring ring. End rings of one or two points need
        // none.
        if (rings.front().size() >= 3) addFace(m, rings.front(), centroid(rings.front()) - centroid(rings[1]));
        if (rings.back().size() >= 3) addFace(m, rings.back(), centroid(rings.back()) - centroid(rings[rings.size() - 2]));
    }
    return m;
}

Mesh block(Vector3 size, float bevel) {
    const Vector3 h = size * 0.5f;
    // Stopping at 95% of the smallest half-size leaves the narrowed end rings a positive width.
    const float b = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.95f);
    if (b <= 0.0005f) return loft({roundedRect(-h.y, h.x, h.z, 0), roundedRect(h.y, h.x, h.z, 0)});
    // Four rings from bottom to top: a cube of size 1 with bevel 0.1 has them at y = -0.5, -0.4,
    // 0.4 and 0.5, with half-widths 0.4, 0.5, 0.5 and 0.4.
    return loft({roundedRect(-h.y, h.x - b, h.z - b, b), roundedRect(-h.y + b, h.x, h.z, b * 1.4f),
                 roundedRect(h.y - b, h.x, h.z, b * 1.4f), roundedRect(h.y, h.x - b, h.z - b, b)});
}

// The poles are one-point rings, with bands - 1 ellipses between them. With 4 bands these lie at
// 45, 90 and 135 degrees, so at -0.71, 0 and 0.71 of r.y.
Mesh ellipsoid(Vector3 r, int n, int bands) {
    bands = std::max(bands, 2);
    std::vector<Ring> rings;
    rings.push_back({{0, -r.y, 0}});
    for (int i = 1; i < bands; ++i) {
        const float phi = glm::pi<float>() * float(i) / float(bands);
        const float s = std::sin(phi);
        rings.push_back(ellipse(-std::cos(phi) * r.y, s * r.x, s * r.z, n));
    }
    rings.push_back({{0, r.y, 0}});
    return loft(rings);
}

Mesh ball(float radius, int n, int bands) { return ellipsoid({radius, radius, radius}, n, bands); }

// Stands on y = 0 rather than being centred. A radius of 0 or less shrinks that end to a point and
// makes a cone; if both ends shrink, the mesh is empty.
Mesh cylinder(float r0, float r1, float height, int n) {
    Ring top = r1 > 0 ? ellipse(height, r1, r1, n) : Ring{{0, height, 0}};
    Ring bottom = r0 > 0 ? ellipse(0, r0, r0, n) : Ring{{0, 0, 0}};
    return loft({bottom, top});
}

Mesh torus(float radius, float tube, int n, int sides) {
    Mesh m;
    n = std::max(n, 3);
    sides = std::max(sides, 3);
    // Indices need no wrapping: i = n or j = sides is a full turn and lands on the starting point
    // again, up to rounding.
    auto point = [&](int i, int j) {
        const float a = glm::two_pi<float>() * float(i) / float(n);
        const float b = glm::two_pi<float>() * float(j) / float(sides);
        const float rr = radius + std::cos(b) * tube;
        return Vector3(std::cos(a) * rr, std::sin(b) * tube, std::sin(a) * rr);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < sides; ++j) {
            std::vector<Vector3> face = {point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)};
            const float a = glm::two_pi<float>() * (float(i) + 0.5f) / float(n);
            // Outward is measured from the tube's own centre line. Measured from the origin, the
            // faces around the hole would be turned inside out.
            const Vector3 core(std::cos(a) * radius, 0, std::sin(a) * radius);
            addFace(m, face, centroid(face) - core);
        }
    return m;
}

Mesh star(float outer, float inner, float thickness, int points) {
    Mesh m;
    points = std::max(points, 3);
    const float hz = thickness * 0.5f;
    std::vector<Vector2> rim;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at 90 degrees so that a tip points up; even steps are tips and odd ones dents.
        // Five points give steps of 36 degrees.
        const float a = glm::half_pi<float>() + glm::pi<float>() * float(i) / float(points);
        const float r = i % 2 == 0 ? outer : inner;
        rim.emplace_back(std::cos(a) * r, std::sin(a) * r);
    }
    for (size_t i = 0; i < rim.size(); ++i) {
        const Vector2 p = rim[i], q = rim[(i + 1) % rim.size()];
        // The two faces as fans from the centre, so the star's dents stay dents.
        addFace(m, {{0, 0, hz}, {p.x, p.y, hz}, {q.x, q.y, hz}}, {0, 0, 1});
        addFace(m, {{0, 0, -hz}, {p.x, p.y, -hz}, {q.x, q.y, -hz}}, {0, 0, -1});
        const Vector2 mid = (p + q) * 0.5f;
        // The rim wall between front and back, turned away from the centre by the middle of its
        // edge.
        addFace(m, {{p.x, p.y, hz}, {q.x, q.y, hz}, {q.x, q.y, -hz}, {p.x, p.y, -hz}}, {mid.x, mid.y, 0});
    }
    return m;
}

Mesh tube(const std::vector<Vector3>& path, const std::vector<float>& radii, int n) {
    std::vector<Ring> rings;
    if (path.size() < 2) return {};
    // Carried from point to point and only straightened against the new direction, so the rings
    // don't twist along a bend.
    Vector3 up(0, 1, 0);
    for (size_t i = 0; i < path.size(); ++i) {
        // The direction runs from the previous to the next point, which splits the angle at a
        // bend; at the ends it uses the one neighbour there is.
        const Vector3 ahead = path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0];
        // Coinciding neighbours give no direction, and normalising a zero vector would yield NaN,
        // hence the fixed fallback.
        const Vector3 t = glm::length(ahead) > 1e-6f ? glm::normalize(ahead) : Vector3(0, 0, 1);
        // With `up` almost along the path the cross product nearly vanishes, so another axis takes
        // over; a vertical path switches to x at its first point.
        if (std::abs(glm::dot(up, t)) > 0.95f) up = std::abs(t.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 0, 1);
        const Vector3 side = glm::normalize(glm::cross(up, t));
        up = glm::normalize(glm::cross(t, side));
        // Points beyond the list reuse the last radius, and an empty list means 0.05 throughout.
        const float r = i < radii.size() ? radii[i] : (radii.empty() ? 0.05f : radii.back());
        // A radius of 0 closes the tube to a point, which loft turns into a tapered tip.
        if (r <= 0) {
            rings.push_back({path[i]});
            continue;
        }
        Ring ring;
        for (int k = 0; k < std::max(n, 3); ++k) {
            const float a = glm::two_pi<float>() * float(k) / float(std::max(n, 3));
            ring.push_back(path[i] + (side * std::cos(a) + up * std::sin(a)) * r);
        }
        rings.push_back(std::move(ring));
    }
    return loft(rings);
}

// ---- surface ----

void mapBox(Mesh& m, const BoxUV& faces, int size) {
    // Assigns each vertex to one of six rectangles by the largest component of its normal, then
    // places it there by its position within the bounds. This needs separate vertices per face, as
    // addFace makes them; a vertex shared round a corner could belong to only one rectangle.
    if (m.vertices.empty() || size <= 0) return;
    Vector3 lo = m.vertices.front(), hi = lo;
    for (const auto& v : m.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // The minimum keeps a flat mesh from dividing by zero on its thin axis.
    const Vector3 span = glm::max(hi - lo, Vector3(1e-6f));
    m.uv.resize(m.vertices.size());
    const float px = 1.0f / float(size);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3 p = m.vertices[i];
        const Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3(0, 0, 1);
        const Vector3 a = glm::abs(n);
        const Vector3 f = (p - lo) / span;  // 0..1 within the bounds on each axis
        const PixelRect* r;
        float u, v;
        // Ties go to z first, then x, so a bevel halfway between front and side takes the front
        // picture.
        if (a.z >= a.x && a.z >= a.y) {
            r = n.z >= 0 ? &faces.front : &faces.back;
            // Front and back are seen from opposite sides, so they run along x in opposite
            // directions; left and right do the same along z.
            u = n.z >= 0 ? 1 - f.x : f.x;
            v = f.y;
        } else if (a.x >= a.y) {
            r = n.x >= 0 ? &faces.right : &faces.left;
            u = n.x >= 0 ? f.z : 1 - f.z;
            v = f.y;
        } else {
            r = n.y >= 0 ? &faces.top : &faces.bottom;
            u = 1 - f.x;
            v = n.y >= 0 ? 1 - f.z : f.z;
        }
        // One pixel in from the rectangle's edge, so that filtering never reads a neighbour.
        const float inset = std::min(1.0f, float(std::min(r->w, r->h)) * 0.25f);
        const float x = float(r->x) + inset + u * (float(r->w) - 2 * inset);
        const float y = float(r->y) + inset + v * (float(r->h) - 2 * inset);
        m.uv[i] = {x * px, y * px};
    }
    ++m.version;
}

// Gives all vertices the rectangle's centre, so the mesh shows one colour. A 4 by 4 swatch at (8,
// 0) in a texture of 16 gives (0.625, 0.125).
void mapSwatch(Mesh& m, PixelRect s, int size) {
    if (size <= 0) return;
    const Vector2 c((float(s.x) + float(s.w) * 0.5f) / float(size), (float(s.y) + float(s.h) * 0.5f) / float(size));
    m.uv.assign(m.vertices.size(), c);
    ++m.version;
}

// Replaces earlier vertex colours, including shading, so call it before shadeBottom.
void tint(Mesh& m, Color c) {
    m.colors.assign(m.vertices.size(), c);
    ++m.version;
}

void shadeBottom(Mesh& m, float amount) {
    if (m.vertices.empty()) return;
    float lo = m.vertices.front().y, hi = lo;
    for (const auto& v : m.vertices) {
        lo = std::min(lo, v.y);
        hi = std::max(hi, v.y);
    }
    // Keeps colours already set and fills missing ones with white, because the shading multiplies
    // what is there. Calling it twice darkens twice.
    m.colors.resize(m.vertices.size(), Color::white());
    // The factor rises linearly from 1 - amount at the lowest vertex to 1 at the highest: an
    // amount of 0.3 gives 0.7, 0.85 halfway up, then 1.
    const float span = std::max(hi - lo, 1e-6f);
    for (size_t i = 0; i < m.vertices.size(); ++i)
        m.colors[i] = scaled(m.colors[i], 1 - amount * (1 - (m.vertices[i].y - lo) / span));
    ++m.version;
}

// A negative determinant marks a mirror, such as a scale of (-1, 1, 1). Swapping two indices of
// each triangle restores the winding.
Mesh placed(const Mesh& m, const glm::mat4& t) {
    Mesh out;
    out.append(m, t);
    // A mirroring transform turns faces inside out: wind them back.
    if (glm::determinant(glm::mat3(t)) < 0)
        for (size_t i = 0; i + 2 < out.indices.size(); i += 3) std::swap(out.indices[i + 1], out.indices[i + 2]);
    return out;
}

void add(Mesh& into, const Mesh& part, const glm::mat4& t) {
    // Mirrored parts go through placed() to be rewound first; the identity then appends them
    // without transforming twice.
    if (glm::determinant(glm::mat3(t)) < 0) {
        into.append(placed(part, t), glm::mat4(1));
        return;
    }
    into.append(part, t);
}

std::shared_ptr<Mesh> share(Mesh m, const char* name) {
    auto p = std::make_shared<Mesh>(std::move(m));
    p->name = name;
    return p;
}

// ---- materials and renderers ----

std::shared_ptr<Material> lit(Color c) { return std::make_shared<Material>("lit", c); }
std::shared_ptr<Material> unlit(Color c) { return std::make_shared<Material>("unlit", c); }
std::shared_ptr<Material> transparent(Color c) { return std::make_shared<Material>("transparent", c); }

GameObject& meshChild(Scene& scene, GameObject& parent, const char* name, Vector3 position, std::shared_ptr<Mesh> mesh,
                      std::shared_ptr<Material> material) {
    GameObject& obj = scene.create(name, &parent);
    obj.setLocalPosition(position);
    obj.add<MeshRenderer>(std::move(mesh), std::move(material));
    return obj;
}

GameObject& node(Scene& scene, GameObject& parent, const char* name, Vector3 position, Vector3 euler) {
    GameObject& obj = scene.create(name, &parent);
    obj.setLocalPosition(position);
    obj.setLocalEulerAngles(euler);
    return obj;
}

// ---- painting ----

Color mix(Color a, Color b, float t) {
    // t is not clamped: 0 gives a, 1 gives b, and values outside continue the line past them.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Alpha stays as it is, and factors above 1 may push channels past 1.
Color scaled(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
// Reads 0xRRGGBB and ignores higher bits: 0xff8000 becomes (1, 0.502, 0) with alpha 1.
Color hex(std::uint32_t rgb) {
    return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f, 1};
}

// The result has its own origin at the clipped corner. From an area at (16, 0) of 16 by 16, asking
// for {8, 8, 16, 16} gives {24, 8, 8, 8}. Without overlap the size is 0 and drawing does nothing.
Painter Painter::in(PixelRect r) const {
    // Clip the new area to this one.
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, area_.w), y1 = std::min(r.y + r.h, area_.h);
    return Painter(tex_, {area_.x + x0, area_.y + y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)});
}

// Clipping here lets the shape routines scan bounding boxes that hang over the edge.
void Painter::pixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= area_.w || y >= area_.h) return;
    tex_.setPixel(area_.x + x, area_.y + y, c);
}

Color Painter::get(int x, int y) const {
    // Outside the area reads as transparent black.
    if (x < 0 || y < 0 || x >= area_.w || y >= area_.h) return {0, 0, 0, 0};
    return tex_.getPixel(area_.x + x, area_.y + y);
}

void Painter::fill(PixelRect r, Color c) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, area_.w), y1 = std::min(r.y + r.h, area_.h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) tex_.setPixel(area_.x + x, area_.y + y, c);
}

void Painter::gradient(PixelRect r, Color bottom, Color top) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        // Measured from the unclipped rectangle, so a gradient cut by the area's edge keeps its
        // slope. A single row takes the bottom colour.
        const float t = r.h > 1 ? float(y - r.y) / float(r.h - 1) : 0;
        fill({r.x, y, r.w, 1}, mix(bottom, top, t));
    }
}

void Painter::stripesH(PixelRect r, int height, Color a, Color b) {
    // Avoids dividing by zero below. With a height of 2, rows 0 and 1 take a, rows 2 and 3 take b.
    height = std::max(height, 1);
    for (int y = r.y; y < r.y + r.h; ++y) fill({r.x, y, r.w, 1}, ((y - r.y) / height) % 2 == 0 ? a : b);
}

void Painter::stripesV(PixelRect r, int width, Color a, Color b) {
    width = std::max(width, 1);
    for (int x = r.x; x < r.x + r.w; ++x) fill({x, r.y, 1, r.h}, ((x - r.x) / width) % 2 == 0 ? a : b);
}

void Painter::ellipse(float cx, float cy, float rx, float ry, Color c) {
    if (!(rx > 0) || !(ry > 0)) return;
    const int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
    const int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Tests pixel centres, hence the 0.5; dividing by the radii turns the ellipse into a
            // unit circle.
            const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1) pixel(x, y, c);
        }
}

void Painter::disc(float cx, float cy, float r, Color c) { ellipse(cx, cy, r, r, c); }

namespace {
// Counts the edges crossed by a ray towards +x; an odd count is inside, so dented shapes work in
// either winding.
bool insidePolygon(const std::vector<Vector2>& pts, Vector2 p) {
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vector2 a = pts[i], b = pts[j];
        // The strict comparison on one side only counts a shared corner once and skips level
        // edges, whose division would be by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}
}  // namespace

void Painter::star(float cx, float cy, float radius, Color c) {
    std::vector<Vector2> pts;
    // Tips and dents alternate every 36 degrees from straight up, with the dents at 45% of the
    // radius.
    for (int i = 0; i < 10; ++i) {
        const float a = glm::half_pi<float>() + glm::pi<float>() * float(i) / 5;
        const float r = i % 2 == 0 ? radius : radius * 0.45f;
        pts.emplace_back(cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    const int x0 = int(std::floor(cx - radius)), x1 = int(std::ceil(cx + radius));
    const int y0 = int(std::floor(cy - radius)), y1 = int(std::ceil(cy + radius));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (insidePolygon(pts, {float(x) + 0.5f, float(y) + 0.5f})) pixel(x, y, c);
}

void Painter::triangle(Vector2 a, Vector2 b, Vector2 c, Color colour) {
    const std::vector<Vector2> pts = {a, b, c};
    const int x0 = int(std::floor(std::min({a.x, b.x, c.x}))), x1 = int(std::ceil(std::max({a.x, b.x, c.x})));
    const int y0 = int(std::floor(std::min({a.y, b.y, c.y}))), y1 = int(std::ceil(std::max({a.y, b.y, c.y})));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (insidePolygon(pts, {float(x) + 0.5f, float(y) + 0.5f})) pixel(x, y, colour);
}

void Painter::line(float x0, float y0, float x1, float y1, Color c, float width) {
    const float len = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // Two steps per pixel of the longer axis leave no gaps between the stamped discs: a length of
    // 10 takes 21 discs. The minimum of 1 lets a zero-length line still draw its dot.
    const int steps = std::max(1, int(std::ceil(len * 2)));
    const float r = std::max(width * 0.5f, 0.5f);
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, c);
    }
}

// (x, y) is the lower left corner, and the glyph covers 3 by 5 cells of `scale` pixels, so scale 2
// takes 6 by 10. Since table rows start at the top and y grows upward, the row is flipped with 4 -
// row.
void Painter::digit(int x, int y, int d, int scale, Color c) {
    // Rows from the top, three bits each (left to right).
    static const std::uint8_t font[10][5] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
        {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    };
    if (d < 0 || d > 9) return;
    scale = std::max(scale, 1);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (font[d][row] & (4 >> col)) fill({x + col * scale, y + (4 - row) * scale, scale, scale}, c);
}

// Multiplies the existing pixels in place, so repeated calls add up; alpha is kept.
void Painter::shade(PixelRect r, float f) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (x >= 0 && y >= 0 && x < area_.w && y < area_.h) pixel(x, y, scaled(get(x, y), f));
}

void Painter::speckle(PixelRect r, float amount, std::uint32_t seed) {
    // Adding 1 keeps seed 0 from starting at zero, a state these xor shifts never leave. The same
    // seed and rectangle repeat the same pattern.
    std::uint32_t s = seed * 2654435761u + 1;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            // Advances for clipped pixels as well, so the pattern doesn't depend on how much of
            // the rectangle is visible. An amount of 0.1 gives brightness factors from 0.9 to just
            // under 1.1.
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            const float n = float(s % 1000) / 1000.0f;  // 0..1
            if (x >= 0 && y >= 0 && x < area_.w && y < area_.h) pixel(x, y, scaled(get(x, y), 1 + (n - 0.5f) * 2 * amount));
        }
}

}  // namespace kit
