/*
 * Draws small anti-aliased pictures on the processor and turns them into textures. A Shape is a
 * function giving the signed distance to its edge in pixels, negative inside, together with a box
 * that encloses it; the operators and methods wrap such functions in new ones. Raster samples a
 * shape and a Paint at pixel centres and lays the result over a canvas of premultiplied colours,
 * with y running downwards. Outlines and shadows are made from the alpha already on the canvas and
 * slipped beneath it, so they come after the drawing they belong to. texture() finally converts
 * the canvas to bytes and flips it.
 */
#include "content/Raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Stands for "nowhere near" and for "without limit". It is finite on purpose: paintOver() converts
// bounds to int, and an infinite value could not be converted.
constexpr float kFar = 1e6f;
constexpr float kDegrees = std::numbers::pi_v<float> / 180;

// With y running downwards, a positive angle turns clockwise on the picture: (1, 0) turned by 90
// degrees becomes (0, 1), which points down.
Vector2 turn(Vector2 v, float degrees) {
    const float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Bounds around(const std::vector<Vector2>& pts) {
    // Starting inside out lets the first point set all four sides. An empty list leaves the box
    // inside out, which covers no pixels.
    Bounds b{kFar, kFar, -kFar, -kFar};
    for (const Vector2& p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

std::vector<Vector2> corners(const Bounds& b) { return {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}; }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Coverage of a pixel whose centre lies `d` pixels outside an edge.
float cover(float d) { return clamp01(0.5f - d); }

}  // namespace

// ---- shapes ----

Shape Shape::grown(float r) const {
    // Subtracting r moves the edge outwards by r, or inwards when r is negative. For a negative r
    // the box keeps its size, which is larger than needed but still encloses the shape.
    return {[d = distance, r](Vector2 p) { return d(p) - r; }, bounds.grown(std::max(r, 0.0f))};
}

// The sample point is moved back rather than the shape forward, while the box does move forward.
Shape Shape::moved(Vector2 by) const {
    return {[d = distance, by](Vector2 p) { return d(p - by); },
            {bounds.x0 + by.x, bounds.y0 + by.y, bounds.x1 + by.x, bounds.y1 + by.y}};
}

Shape Shape::rotated(float degrees, Vector2 about) const {
    std::vector<Vector2> c = corners(bounds);
    for (Vector2& p : c) p = turn(p - about, degrees) + about;
    // The point is turned the opposite way to look it up in the unturned shape. The new box
    // surrounds the four turned corners, so a square of side 10 turned by 45 degrees gets a box
    // about 14.1 wide.
    return {[d = distance, degrees, about](Vector2 p) { return d(turn(p - about, -degrees) + about); }, around(c)};
}

Shape Shape::blend(const Shape& other, float k) const {
    const Bounds& o = other.bounds;
    Bounds b{std::min(bounds.x0, o.x0), std::min(bounds.y0, o.y0), std::max(bounds.x1, o.x1), std::max(bounds.y1, o.y1)};
    return {[a = distance, c = other.distance, k](Vector2 p) {
                const float da = a(p), db = c(p);
                // A smooth minimum. Where the distances differ by k or more, h is 0 or 1 and the
                // nearer shape wins unchanged. Where they are equal, h is 0.5 and the result is k
                // / 4 lower, so the join swells by at most that much, and the box grows to match.
                // k divides here and has to be above 0.
                const float h = clamp01(0.5f + 0.5f * (db - da) / k);
                return db + (da - db) * h - k * h * (1 - h);
            },
            b.grown(k * 0.25f)};
}

Shape operator|(const Shape& a, const Shape& b) {
    const Bounds& p = a.bounds;
    const Bounds& q = b.bounds;
    return {[da = a.distance, db = b.distance](Vector2 v) { return std::min(da(v), db(v)); },
            {std::min(p.x0, q.x0), std::min(p.y0, q.y0), std::max(p.x1, q.x1), std::max(p.y1, q.y1)}};
}

// A point is inside when the larger distance is negative, that is, when it is inside both. The box
// is the overlap of the two, which is how an endless halfPlane() gets a finite box. Shapes that
// lie far apart give an inside-out box and draw nothing.
Shape operator&(const Shape& a, const Shape& b) {
    const Bounds& p = a.bounds;
    const Bounds& q = b.bounds;
    return {[da = a.distance, db = b.distance](Vector2 v) { return std::max(da(v), db(v)); },
            {std::max(p.x0, q.x0), std::max(p.y0, q.y0), std::min(p.x1, q.x1), std::min(p.y1, q.y1)}};
}

Shape operator-(const Shape& a, const Shape& b) {
    // Negating b's distance swaps its inside and outside, so this is a without b. Cutting cannot
    // enlarge a, so its box still holds.
    return {[da = a.distance, db = b.distance](Vector2 v) { return std::max(da(v), -db(v)); }, a.bounds};
}

namespace shape {

Shape circle(Vector2 c, float r) {
    return {[c, r](Vector2 p) { return glm::length(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

namespace {
// Close to the true distance near the edge, which is all that anti-aliasing needs.
float ellipseDistance(Vector2 p, Vector2 r) {
    const float k1 = glm::length(p / (r * r));
    // At the very centre the formula below would be 0 / 0; the smaller radius is the true depth
    // there.
    if (k1 <= 0) return -std::min(r.x, r.y);
    const float k0 = glm::length(p / r);
    // With radii (10, 5) and the point (12, 0), k0 is 1.2 and k1 is 0.12, which gives 1.2 * 0.2 /
    // 0.12 = 2, the exact distance on that axis.
    return k0 * (k0 - 1) / k1;
}
}  // namespace

Shape ellipse(Vector2 c, Vector2 r) {
    // Keeps the radii above zero, since ellipseDistance() divides by them.
    r = glm::max(r, Vector2(0.01f));
    return {[c, r](Vector2 p) { return ellipseDistance(p - c, r); }, {c.x - r.x, c.y - r.y, c.x + r.x, c.y + r.y}};
}

Shape egg(Vector2 c, float halfWidth, float top, float bottom) {
    const float w = std::max(halfWidth, 0.01f), t = std::max(top, 0.01f), b = std::max(bottom, 0.01f);
    return {[c, w, t, b](Vector2 p) {
                const Vector2 q = p - c;
                // Two half ellipses of the same width, the upper one used where y is negative. On
                // the line where they meet the vertical term is zero, so both give the same
                // distance and no seam shows.
                return ellipseDistance(q, {w, q.y < 0 ? t : b});
            },
            {c.x - w, c.y - t, c.x + w, c.y + b}};
}

Shape roundRect(Vector2 c, Vector2 half, float radius) {
    // A radius beyond the smaller half size is cut to it, which gives fully round ends. The half
    // sizes must not be negative, because clamp needs its lower limit to be no greater than the
    // upper.
    const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    return {[c, half, r](Vector2 p) {
                // q is measured from the centre of the nearest corner's circle. For half sizes
                // (20, 10), radius 4 and a point 23 to the right, q is (7, -6), and 7 + 0 - 4 = 3
                // pixels outside.
                const Vector2 q = glm::abs(p - c) - half + r;
                return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
            },
            {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}};
}

Shape capsule(Vector2 a, Vector2 b, float radius) { return capsule(a, b, radius, radius); }

Shape capsule(Vector2 a, Vector2 b, float ra, float rb) {
    const float r = std::max(ra, rb);
    return {[a, b, ra, rb](Vector2 p) {
                const Vector2 pa = p - a, ba = b - a;
                const float len2 = glm::dot(ba, ba);
                // h is how far along the line the nearest point lies, held between its ends. The
                // radius follows it: from 2 to 6, the middle is 4 thick. If both ends coincide, h
                // stays 0 and the shape is a circle of radius ra.
                const float h = len2 > 0 ? clamp01(glm::dot(pa, ba) / len2) : 0;
                return glm::length(pa - ba * h) - (ra + (rb - ra) * h);
            },
            {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r}};
}

Shape polygon(std::vector<Vector2> v) {
    // The box has to be taken before the corners are moved into the function below.
    const Bounds b = around(v);
    if (v.size() < 3) return {[](Vector2) { return kFar; }, {0, 0, 0, 0}};
    return {[v = std::move(v)](Vector2 p) {
                float d = glm::dot(p - v[0], p - v[0]);
                float s = 1;
                // j trails i by one and starts at the last corner, which closes the outline.
                // Squared distances are compared, and the root is taken once at the end.
                for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                    const Vector2 e = v[j] - v[i], w = p - v[i];
                    const Vector2 q = w - e * clamp01(glm::dot(w, e) / glm::dot(e, e));
                    d = std::min(d, glm::dot(q, q));
                    // The sign flips for each edge that a level line from the point crosses, so an
                    // odd number means inside, and doubly enclosed areas of an outline crossing
                    // itself become holes. Taking >= at one end and < at the other counts a corner
                    // on that line once, not twice.
                    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            b};
}

Shape arc(Vector2 c, float radius, float from, float to, float width, float endWidth) {
    if (to < from) std::swap(from, to);
    const float span = std::min(to - from, 360.0f);
    // The width belongs to the middle of the arc and the end width to both ends; a negative end
    // width means no taper.
    const float mid = width / 2, end = (endWidth < 0 ? width : endWidth) / 2;
    const Vector2 e0 = c + turn({radius, 0}, from), e1 = c + turn({radius, 0}, from + span);
    const float reach = radius + std::max(mid, end);
    return {[=](Vector2 p) {
                const Vector2 q = p - c;
                float rel = std::atan2(q.y, q.x) / kDegrees - from;
                // Brings the angle from the start into 0 to 360. With a start of 90 and a point at
                // -100 degrees, -190 becomes 170, so arcs that cross the jump of atan2 at 180 stay
                // whole.
                rel -= 360 * std::floor(rel / 360);
                if (rel <= span) {
                    // t is 0 halfway along the arc and 1 at either end; for a span of 90 degrees,
                    // 67.5 gives 0.5.
                    const float t = span > 0 ? std::abs(rel - span / 2) / (span / 2) : 0;
                    return std::abs(glm::length(q) - radius) - (mid + (end - mid) * t);
                }
                // Beyond the span the nearer end point counts, which rounds off both ends with the
                // end width.
                return std::min(glm::length(p - e0), glm::length(p - e1)) - end;
            },
            {c.x - reach, c.y - reach, c.x + reach, c.y + reach}};
}

Shape ring(Vector2 c, float radius, float width) {
    const float reach = radius + width / 2;
    return {[c, radius, width](Vector2 p) { return std::abs(glm::length(p - c) - radius) - width / 2; },
            {c.x - reach, c.y - reach, c.x + reach, c.y + reach}};
}

Shape halfPlane(Vector2 point, Vector2 normal) {
    // The side that the normal points to is outside. The normal is brought to length 1 so that the
    // result is in pixels; a zero normal becomes straight up, which keeps the part below the
    // point.
    const Vector2 n = glm::length(normal) > 0 ? glm::normalize(normal) : Vector2(0, -1);
    return {[point, n](Vector2 p) { return glm::dot(p - point, n); }, {-kFar, -kFar, kFar, kFar}};
}

Shape star(Vector2 c, float outer, float inner, int points, float rotation) {
    points = std::max(points, 2);
    std::vector<Vector2> v;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate, so five points make ten corners 36 degrees apart. The first
        // tip points right at rotation 0 and up at -90.
        const float a = rotation + 180.0f * float(i) / float(points);
        v.push_back(c + turn({i % 2 ? inner : outer, 0}, a));
    }
    return polygon(std::move(v));
}

Shape heart(Vector2 c, float size) {
    // The classic heart curve, about 32 by 29 units, centred and turned so its point is down.
    std::vector<Vector2> v;
    // The curve reaches 16 units to either side, so size is half the heart's width.
    const float k = size / 16;
    for (int i = 0; i < 72; ++i) {
        const float t = 2 * std::numbers::pi_v<float> * float(i) / 72;
        const float s = std::sin(t);
        const float x = 16 * s * s * s;
        const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // The curve runs from about 12 down to -17, whose middle is -2.5; adding 2.5 centres it.
        // The minus turns it over for a y that runs downwards.
        v.push_back(c + Vector2(x, -(y + 2.5f)) * k);
    }
    return polygon(std::move(v));
}

Shape path(const std::vector<Vector2>& points, float radius) {
    if (points.empty()) return {[](Vector2) { return kFar; }, {0, 0, 0, 0}};
    Shape s = circle(points[0], radius);
    // Neighbouring capsules share a round end, so the corners of the path come out round. Each
    // step wraps the shape so far, so a sample costs more with every point added.
    for (size_t i = 1; i < points.size(); ++i) s = s | capsule(points[i - 1], points[i], radius);
    return s;
}

}  // namespace shape

// ---- paints and colours ----

namespace paint {

Paint solid(Color c) {
    return [c](Vector2) { return c; };
}

Paint linear(Vector2 from, Vector2 to, Color a, Color b) {
    const Vector2 d = to - from;
    const float len2 = glm::dot(d, d);
    // Points before the start or past the end keep the end colours. If both ends coincide, the
    // first colour fills everything.
    return [=](Vector2 p) { return mixColor(a, b, len2 > 0 ? clamp01(glm::dot(p - from, d) / len2) : 0); };
}

Paint radial(Vector2 centre, float radius, Color inner, Color outer) {
    // A radius of zero or less gives the outer colour everywhere.
    return [=](Vector2 p) { return mixColor(inner, outer, radius > 0 ? clamp01(glm::length(p - centre) / radius) : 1); };
}

}  // namespace paint

// The three colours run from 0 to 255 but alpha from 0 to 1. Colours stay unmultiplied until
// Raster writes them.
Color rgb(int r, int g, int b, float a) { return {float(r) / 255, float(g) / 255, float(b) / 255, a}; }

Color mixColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// ---- the canvas ----

Raster::Raster(int width, int height)
    : w_(std::max(width, 1)), h_(std::max(height, 1)), px_(size_t(w_) * size_t(h_), Vector4(0)) {}

template <class Cover>
void Raster::paintOver(const Bounds& b, Cover&& coverAt) {
    // One pixel of margin, as the soft edge reaches half a pixel past the shape. Clipping to the
    // canvas leaves nothing to loop over for a shape that lies wholly outside it.
    const int x0 = std::max(0, int(std::floor(b.x0 - 1))), x1 = std::min(w_, int(std::ceil(b.x1 + 1)));
    const int y0 = std::max(0, int(std::floor(b.y0 - 1))), y1 = std::min(h_, int(std::ceil(b.y1 + 1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Vector4 src = coverAt(Vector2(float(x) + 0.5f, float(y) + 0.5f));
            if (src.a <= 0) continue;
            Vector4& dst = px_[size_t(y) * size_t(w_) + size_t(x)];
            // As both sides are premultiplied, one formula serves colour and alpha: a source alpha
            // of 0.25 over an opaque pixel keeps 0.75 of it, and alpha stays 1.
            dst = src + dst * (1 - src.a);
        }
}

void Raster::fill(const Shape& s, const Paint& p, float opacity) {
    paintOver(s.bounds, [&](Vector2 at) {
        const float k = cover(s.distance(at)) * opacity;
        // Leaves before the paint is asked, so paints run only for pixels that the shape touches.
        if (k <= 0) return Vector4(0);
        const Color c = p(at);
        const float a = clamp01(c.a * k);
        return Vector4(c.r * a, c.g * a, c.b * a, a);
    });
}

void Raster::draw(const Shape& s, const Paint& p, Color stroke, float strokeWidth) {
    paintOver(s.bounds, [&](Vector2 at) {
        const float d = s.distance(at);
        const float outer = cover(d);
        if (outer <= 0) return Vector4(0);
        // The stroke lies inside the edge, so the shape does not grow. With a width of 3, a pixel
        // 1 deep is pure stroke, 3 deep is half and half, and 4 deep is pure paint. Mixing the two
        // before applying the outer coverage keeps the background from showing through between
        // them.
        const float inner = cover(d + strokeWidth);
        const Color c = inner > 0 ? mixColor(stroke, p(at), inner) : stroke;
        const float a = clamp01(c.a * outer);
        return Vector4(c.r * a, c.g * a, c.b * a, a);
    });
}

void Raster::under(const std::vector<float>& alpha, Color c) {
    for (size_t i = 0; i < px_.size(); ++i) {
        const float a = clamp01(alpha[i] * c.a);
        Vector4& dst = px_[i];
        // Adds the colour only in what each pixel still lets through, so opaque pixels stay as
        // they are. The list must hold one value for every pixel of the canvas.
        dst += Vector4(c.r * a, c.g * a, c.b * a, a) * (1 - dst.a);
    }
}

void Raster::dropShadow(Vector2 offset, float blur, Color c) {
    // The offset is rounded to whole pixels, and what it moves off the canvas is lost to the
    // shadow.
    const int dx = int(std::lround(offset.x)), dy = int(std::lround(offset.y));
    std::vector<float> a(px_.size(), 0.0f);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const int sx = x - dx, sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < w_ && sy < h_)
                a[size_t(y) * size_t(w_) + size_t(x)] = px_[size_t(sy) * size_t(w_) + size_t(sx)].a;
        }
    // Two box passes each way come close to a gaussian.
    const int r = std::max(0, int(std::lround(blur / 2)));
    std::vector<float> tmp(a.size());
    auto pass = [&](bool across) {
        const int n = across ? w_ : h_, lines = across ? h_ : w_;
        for (int l = 0; l < lines; ++l) {
            auto idx = [&](int i) {
                return across ? size_t(l) * size_t(w_) + size_t(i) : size_t(i) * size_t(w_) + size_t(l);
            };
            float sum = 0;
            for (int i = -r; i <= r; ++i)
                if (i >= 0 && i < n) sum += a[idx(i)];
            for (int i = 0; i < n; ++i) {
                // A running sum over 2r + 1 pixels, so the cost does not depend on the radius.
                // With r = 2 a single pixel of alpha 1 becomes five of 0.2. The divisor stays the
                // same at the borders, so pixels outside count as clear. The value leaving the
                // window is subtracted after use and the one entering is added.
                tmp[idx(i)] = sum / float(2 * r + 1);
                if (i - r >= 0) sum -= a[idx(i - r)];
                if (i + r + 1 < n) sum += a[idx(i + r + 1)];
            }
        }
        // After the swap the newest result is in a again, ready for the next pass and for under().
        a.swap(tmp);
    };
    // A radius of 0 skips the blur and leaves a hard-edged shadow.
    for (int k = 0; k < 2 && r > 0; ++k) {
        pass(true);
        pass(false);
    }
    under(a, c);
}

// Spreads the alpha on the canvas outwards by width. It traces whatever is there, so calling it
// after dropShadow() would outline the shadow as well, while the other order gives the outline a
// shadow too.
void Raster::outline(float width, Color c) {
    const int r = int(std::ceil(width + 0.5f));
    std::vector<float> a(px_.size(), 0.0f);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float best = 0;
            for (int j = -r; j <= r; ++j)
                for (int i = -r; i <= r; ++i) {
                    const int sx = x + i, sy = y + j;
                    if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) continue;
                    // Full strength up to width - 0.5 pixels away, fading to nothing at width +
                    // 0.5: for a width of 2, a neighbour 1 away counts fully and one 2 away by
                    // half. The strongest neighbour wins, so overlaps do not add up.
                    const float reach = clamp01(width + 0.5f - std::sqrt(float(i * i + j * j)));
                    best = std::max(best, px_[size_t(sy) * size_t(w_) + size_t(sx)].a * reach);
                }
            a[size_t(y) * size_t(w_) + size_t(x)] = best;
        }
    under(a, c);
}

Vector4 Raster::at(int x, int y) const {
    // Outside the canvas everything is clear. The colour returned is premultiplied.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return Vector4(0);
    return px_[size_t(y) * size_t(w_) + size_t(x)];
}

std::shared_ptr<Texture> Raster::texture(std::string name) const {
    std::vector<std::uint8_t> rgba(px_.size() * 4);
    auto byte = [](float v) { return std::uint8_t(clamp01(v) * 255.0f + 0.5f); };
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const Vector4 p = px_[size_t(y) * size_t(w_) + size_t(x)];
            std::uint8_t* out = &rgba[(size_t(h_ - 1 - y) * size_t(w_) + size_t(x)) * 4];  // row 0 at the bottom
            const float a = clamp01(p.a);
            // The texture holds plain colours, so the alpha is divided out again. Clear pixels
            // skip the division by zero and stay black with alpha 0.
            if (a > 0) {
                out[0] = byte(p.r / a);
                out[1] = byte(p.g / a);
                out[2] = byte(p.b / a);
            }
            out[3] = byte(a);
        }
    return Texture::fromPixels(std::move(name), w_, h_, std::move(rgba));
}
