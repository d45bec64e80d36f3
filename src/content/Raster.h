// src/content/Raster.h: a small 2-D painter for the game's pictures.
//
// Shapes are signed distance functions in pixels (negative inside), so every edge is anti-aliased
// by the pixel's distance to it, strokes are the band just inside an edge, and shapes combine by
// union, intersection, difference and offset. The canvas keeps premultiplied float RGBA with y
// running down, as a picture is drawn; texture() turns it into the engine's RGBA8 with row 0 at
// the bottom. Angles are in degrees: 0 points right and 90 points down.
#pragma once

#include "platform/runtime/Render.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The pixels a shape may touch: x0 <= x < x1, y0 <= y < y1.
struct Bounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Bounds grown(float r) const { return {x0 - r, y0 - r, x1 + r, y1 + r}; }
};

struct Shape {
    std::function<float(Vector2)> distance;
    Bounds bounds;

    // Offset outwards by r pixels (inwards for a negative r), rounding the corners it grows.
    Shape grown(float r) const;
    Shape moved(Vector2 by) const;
    Shape rotated(float degrees, Vector2 about) const;
    // Union blended over about k pixels, for soft organic joins.
    Shape blend(const Shape& other, float k) const;
};

Shape operator|(const Shape& a, const Shape& b);  // union
Shape operator&(const Shape& a, const Shape& b);  // intersection
Shape operator-(const Shape& a, const Shape& b);  // a without b

namespace shape {
Shape circle(Vector2 centre, float radius);
Shape ellipse(Vector2 centre, Vector2 radii);
// An ellipse taller above its centre than below, as an egg stands.
Shape egg(Vector2 centre, float halfWidth, float top, float bottom);
Shape roundRect(Vector2 centre, Vector2 halfSize, float radius);
// A thick line with round ends; radii may differ at the two ends.
Shape capsule(Vector2 a, Vector2 b, float radius);
Shape capsule(Vector2 a, Vector2 b, float radiusA, float radiusB);
Shape polygon(std::vector<Vector2> points);
// A band of width `width` along a circle, from angle `from` to `to` (clockwise on screen), with
// round ends. With `endWidth` the band tapers from `width` in its middle to `endWidth` at its ends.
Shape arc(Vector2 centre, float radius, float from, float to, float width, float endWidth = -1);
Shape ring(Vector2 centre, float radius, float width);
// Everything on the side of the line through `point` that `normal` points away from.
Shape halfPlane(Vector2 point, Vector2 normal);
Shape star(Vector2 centre, float outer, float inner, int points, float rotation = -90);
Shape heart(Vector2 centre, float size);
// A polyline through the points, `radius` thick.
Shape path(const std::vector<Vector2>& points, float radius);
}  // namespace shape

// Colour as a function of the pixel position (straight alpha).
using Paint = std::function<Color(Vector2)>;

namespace paint {
Paint solid(Color c);
// From `a` at point `from` to `b` at point `to`, clamped beyond them.
Paint linear(Vector2 from, Vector2 to, Color a, Color b);
// From `inner` at the centre to `outer` at `radius` and beyond.
Paint radial(Vector2 centre, float radius, Color inner, Color outer);
}  // namespace paint

// Colour helpers.
Color rgb(int r, int g, int b, float a = 1);
Color mixColor(Color a, Color b, float t);
Color withAlpha(Color c, float a);

class Raster {
public:
    explicit Raster(int width = 128, int height = 128);

    int width() const { return w_; }
    int height() const { return h_; }

    // Paints the shape over what is there.
    void fill(const Shape& s, const Paint& p, float opacity = 1);
    void fill(const Shape& s, Color c) { fill(s, paint::solid(c)); }
    // Paints the shape with a stroke of `strokeWidth` pixels along the inside of its edge.
    void draw(const Shape& s, const Paint& p, Color stroke, float strokeWidth);
    void draw(const Shape& s, Color c, Color stroke, float strokeWidth) { draw(s, paint::solid(c), stroke, strokeWidth); }
    // Lays a soft, offset copy of everything drawn so far beneath it.
    void dropShadow(Vector2 offset, float blur, Color c);
    // Surrounds everything drawn so far with a band `width` pixels wide, beneath it.
    void outline(float width, Color c);

    // Premultiplied RGBA at a pixel (y down); transparent outside.
    Vector4 at(int x, int y) const;
    std::shared_ptr<Texture> texture(std::string name) const;

private:
    template <class Cover>
    void paintOver(const Bounds& b, Cover&& cover);
    void under(const std::vector<float>& alpha, Color c);

    int w_, h_;
    std::vector<Vector4> px_;
};
