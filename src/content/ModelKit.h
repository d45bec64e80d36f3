// src/content/ModelKit.h: the low-poly kit the characters, props and creatures are made of.
//
// Shapes are flat-shaded (every face has its own corners and normal) and wind clockwise seen from
// outside, as the renderer expects. A shape is first built in its own space, then given texture
// coordinates (a projection onto six face rectangles of an atlas, or one swatch for the whole
// shape), tinted and placed into a bigger mesh.
#pragma once

#include "platform/runtime/Render.h"
#include "platform/runtime/Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

// ---- placing ----

// Translation, then Euler rotation (degrees, the engine's order), then scale.
glm::mat4 at(Vector3 position, Vector3 euler = {0, 0, 0}, Vector3 scale = {1, 1, 1});

// ---- shapes ----

// A closed ring of points around a vertical axis, ordered either way; a single point is an apex.
using Ring = std::vector<Vector3>;

// A rectangle of half sizes hx, hz at height y with its corners cut by `bevel` (8 points).
Ring roundedRect(float y, float hx, float hz, float bevel, Vector2 offsetXZ = {0, 0});
// An ellipse of radii rx, rz at height y with n points.
Ring ellipse(float y, float rx, float rz, int n, Vector2 offsetXZ = {0, 0});

// Faces between consecutive rings (all of the same size, or single points), and flat caps on the
// first and last rings unless they are points. Faces turn outwards from the rings' centres.
Mesh loft(const std::vector<Ring>& rings, bool caps = true);
// A box with cut edges, centred on the origin.
Mesh block(Vector3 size, float bevel = 0);
// A ball of n sides and `rings` bands.
Mesh ball(float radius, int n = 8, int rings = 5);
Mesh ellipsoid(Vector3 radii, int n = 8, int rings = 5);
// An upright cylinder or cone (top radius 0 makes a point), its base at y = 0.
Mesh cylinder(float bottomRadius, float topRadius, float height, int n = 8);
// A ring in the XZ plane.
Mesh torus(float radius, float tube, int n = 12, int sides = 5);
// A flat star in the XY plane facing both ways along Z.
Mesh star(float outer, float inner, float thickness, int points = 5);
// A bent tube through a path of points (a tusk, a hook): each point carries its own radius.
Mesh tube(const std::vector<Vector3>& path, const std::vector<float>& radii, int n = 6);

// ---- surface ----

struct PixelRect {
    int x = 0, y = 0, w = 1, h = 1;  // row 0 at the bottom, as textures store it
};

// Where each side of a shape takes its texture from: the atlas rectangle seen upright from that
// side (the front is +Z, the character's face; the top is seen from above with the front at the
// bottom of the rectangle).
struct BoxUV {
    PixelRect front, back, left, right, top, bottom;  // left is -X, right is +X
    static BoxUV all(PixelRect r) { return {r, r, r, r, r, r}; }
};

// Projects every face onto the side its normal points to most, over the shape's own bounds.
void mapBox(Mesh& m, const BoxUV& faces, int textureSize);
// Every corner reads the centre of one atlas pixel rectangle (a colour swatch).
void mapSwatch(Mesh& m, PixelRect swatch, int textureSize);
// Every corner gets the colour.
void tint(Mesh& m, Color c);
// Darkens corners towards the shape's bottom: `amount` of shade at the lowest point.
void shadeBottom(Mesh& m, float amount);

// The mesh moved by a transform (for parts built in their own space).
Mesh placed(const Mesh& m, const glm::mat4& transform);
void add(Mesh& into, const Mesh& part, const glm::mat4& transform = glm::mat4(1));
std::shared_ptr<Mesh> share(Mesh m, const char* name);

// ---- materials and renderers ----

std::shared_ptr<Material> lit(Color c = Color::white());
std::shared_ptr<Material> unlit(Color c = Color::white());
std::shared_ptr<Material> transparent(Color c);
// A child object at a local position drawing a mesh with a material of its own.
GameObject& meshChild(Scene& scene, GameObject& parent, const char* name, Vector3 position, std::shared_ptr<Mesh> mesh,
                      std::shared_ptr<Material> material);
// A child object without a renderer (a joint, a pivot, a group).
GameObject& node(Scene& scene, GameObject& parent, const char* name, Vector3 position, Vector3 euler = {0, 0, 0});

// ---- painting ----

// Draws into a texture, or into one rectangle of it in that rectangle's own coordinates (see
// `in`); coordinates in pixels, row 0 at the bottom. Everything clips to the area.
class Painter {
public:
    explicit Painter(Texture& t) : tex_(t), area_{0, 0, t.width, t.height} {}
    // A painter for a rectangle of the same texture: (0, 0) is its bottom-left pixel.
    Painter in(PixelRect r) const;
    int width() const { return area_.w; }
    int height() const { return area_.h; }

    void fill(PixelRect r, Color c);
    void fillAll(Color c) { fill({0, 0, area_.w, area_.h}, c); }
    // A vertical gradient from `bottom` at the rectangle's lowest row to `top` at its highest.
    void gradient(PixelRect r, Color bottom, Color top);
    // Rows of `height` pixels alternating between two colours, from the bottom.
    void stripesH(PixelRect r, int height, Color a, Color b);
    void stripesV(PixelRect r, int width, Color a, Color b);
    void disc(float cx, float cy, float radius, Color c);
    void ellipse(float cx, float cy, float rx, float ry, Color c);
    // A five-pointed star.
    void star(float cx, float cy, float radius, Color c);
    // A filled triangle.
    void triangle(Vector2 a, Vector2 b, Vector2 c, Color colour);
    // A line of the given width.
    void line(float x0, float y0, float x1, float y1, Color c, float width = 1);
    void pixel(int x, int y, Color c);
    Color get(int x, int y) const;
    // A digit 0-9 in a 3x5 font scaled by `scale`, its bottom-left corner at (x, y).
    void digit(int x, int y, int d, int scale, Color c);
    // Multiplies the pixels of a rectangle by a shade (1 leaves them).
    void shade(PixelRect r, float factor);
    // Random darker and lighter pixels, for cloth and fur: each pixel is scaled by up to +-amount.
    void speckle(PixelRect r, float amount, std::uint32_t seed);

private:
    Painter(Texture& t, PixelRect area) : tex_(t), area_(area) {}
    Texture& tex_;
    PixelRect area_;
};

Color mix(Color a, Color b, float t);
Color scaled(Color c, float f);  // rgb times f, alpha kept
Color hex(std::uint32_t rgb);    // 0xRRGGBB

}  // namespace kit
