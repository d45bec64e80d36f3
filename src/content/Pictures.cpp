// The pictures are cartoon stickers: bold shapes with a dark edge, lit from the top left (a darker
// crescent at the bottom right, a rim of light at the top left, a gloss on shiny things) and a soft
// shadow beneath, so that each reads at a glance at half size on a phone.
#include "content/Pictures.h"

#include "content/Raster.h"
#include "pickups/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>

namespace pictures {
namespace {

using V = Vector2;

const Color kInk = rgb(40, 24, 48);
const Color kWhite{1, 1, 1, 1};
const Color kDeep = rgb(40, 12, 60);
// Width of the dark edge. The edge lies inside a shape's border, so fills laid over a finished
// part are clipped to the shape shrunk by about this much to leave the edge showing.
constexpr float kLine = 3.5f;
// The middle of the 128 by 128 square in which the drawings are laid out. y grows downward, so a
// smaller y is higher up.
const V kMid{64, 64};

struct Tone {
    Color light, base, dark;
};

// Derives the three shades from one colour: 45% of the way to white for the light, 38% of the way
// to deep purple for the dark. Shading toward purple instead of black keeps the shadows coloured.
Tone tone(Color base) { return {mixColor(base, kWhite, 0.45f), base, mixColor(base, kDeep, 0.38f)}; }

const Tone kGold{rgb(255, 238, 140), rgb(255, 192, 36), rgb(212, 120, 18)};
const Tone kSteel{rgb(246, 249, 255), rgb(178, 192, 210), rgb(108, 120, 146)};
const Tone kWood{rgb(232, 168, 96), rgb(186, 114, 58), rgb(124, 68, 36)};
const Tone kBone{rgb(255, 253, 244), rgb(240, 230, 205), rgb(196, 178, 150)};

// A point turned about another, as Shape::rotated turns shapes.
V turned(V p, float degrees, V about) {
    const float a = degrees * std::numbers::pi_v<float> / 180;
    const V q = p - about;
    // With y pointing down, a positive angle turns clockwise on screen: (1, 0) turned 90 degrees
    // about the origin becomes (0, 1), from right to down. Points and shapes that belong together
    // must use the same angle and centre, or they drift apart.
    return about + V(q.x * std::cos(a) - q.y * std::sin(a), q.x * std::sin(a) + q.y * std::cos(a));
}

// Shrinking and then growing by the same radius rounds the outward corners while straight sides
// end up where they were. The radius must stay well below half the narrowest width, since a part
// thinner than twice the radius vanishes in the first step and does not come back.
Shape rounded(std::vector<V> points, float radius) { return shape::polygon(std::move(points)).grown(-radius).grown(radius); }

// Line along the edge of a shape, `width` wide, centred on it.
Shape edge(const Shape& s, float width) {
    // Taking the absolute distance turns the border into the middle of a band: a width of 1.4
    // covers 0.7 inside and 0.7 outside. The bounds must grow too, because the outer half lies
    // beyond the original shape. The distance function is captured by value, so the result
    // outlives the shape passed in.
    return {[d = s.distance, width](V p) { return std::abs(d(p)) - width / 2; }, s.bounds.grown(width)};
}

// A solid part: its dark edge, a light-to-base gradient, a shaded crescent at the bottom right and
// a rim of light at the top left. `depth` sets how far the shade reaches; thin parts want little.
void part(Raster& r, const Shape& s, const Tone& t, float depth = 7, bool rim = true) {
    const Bounds& b = s.bounds;
    // The gradient runs corner to corner over the shape's bounds, so the light stays at the top
    // left even when the shape was rotated before it came here.
    r.draw(s, paint::linear({b.x0, b.y0}, {b.x1, b.y1}, t.light, t.base), kInk, kLine);
    // Trimmed by 3 where the edge is 3.5 wide, so the shade laps half a unit onto the dark edge
    // and no light seam shows between them.
    const Shape inside = s.grown(-kLine + 0.5f);
    // What is left of the inside after taking away the whole shape shifted up and left is a
    // crescent at the bottom right. With a depth of 7, a flat bottom gets a band of 7 - 3 = 4
    // units. A depth of 2 shifts by only about 2.3, less than the 3 trimmed off, so a plain shape
    // gets no crescent.
    r.fill(inside - s.moved({-depth * 0.6f, -depth}), withAlpha(t.dark, 0.85f));
    // The same subtraction the other way: shifting down and right leaves a strip at the top left.
    // Under a flat top it runs from 5 to 9 units below the border, which is too deep for small or
    // thin parts, so they pass false for the rim.
    if (rim) r.fill(s.grown(-kLine - 1.5f) - s.moved({8, 9}), Color{1, 1, 1, 0.4f});
}

void gloss(Raster& r, V centre, V radii, float angle = -35, float alpha = 0.75f) {
    r.fill(shape::ellipse(centre, radii).rotated(angle, centre), Color{1, 1, 1, alpha});
}

void sparkle(Raster& r, V centre, float size) { r.fill(shape::star(centre, size, size * 0.22f, 4), Color{1, 1, 1, 0.95f}); }

// A glyph: white with a dark edge, drawn outside the strokes so they keep their weight.
void glyph(Raster& r, const Shape& s, Color fill = kWhite) {
    const Bounds& b = s.bounds;
    // The shape grows by 4 and gets an edge 4 wide, so the coloured area left inside is the
    // original shape. The fill turns 60% of the way to a cool grey toward the bottom. Strokes that
    // should share one edge must be joined into one shape before the call.
    r.draw(s.grown(kLine + 0.5f), paint::linear({b.x0, b.y0}, {b.x0, b.y1}, fill, mixColor(fill, rgb(200, 215, 235), 0.6f)),
           kInk, kLine + 0.5f);
}

// Runs after the drawing is complete, so that the whole sticker casts one shadow instead of each
// part casting its own onto its neighbours.
void finish(Raster& r) { r.dropShadow({2, 4}, 5, Color{0.05f, 0.02f, 0.1f, 0.4f}); }

// Cut stones: facets are polygons, each lit by how much its outward side faces the top left.
struct Facet {
    std::vector<V> points;
    float light;  // 0 dark .. 1 bright
};

void gem(Raster& r, const std::vector<V>& outline, const std::vector<Facet>& facets, const Tone& t) {
    const Shape body = shape::polygon(outline);
    // The base colour goes down first, so a hairline gap between neighbouring facets shows the
    // stone's own colour and not the background.
    r.fill(body, t.base);
    for (const Facet& f : facets) {
        // Two ramps meet at the base colour: 0 is dark, 0.5 is base and 1 is light. A light of
        // 0.25 gives halfway from dark to base, and 0.62 gives 24% of the way from base to light.
        const Color c = f.light < 0.5f ? mixColor(t.dark, t.base, f.light * 2) : mixColor(t.base, t.light, f.light * 2 - 1);
        r.fill(shape::polygon(f.points) & body, c);
        // Each facet draws its own border, and a later facet paints over the half that falls on
        // it. Clipping to the body keeps these lines from spilling past the outline.
        r.fill(edge(shape::polygon(f.points), 1.4f) & body, withAlpha(t.dark, 0.7f));
    }
    // A band of twice the line width centred on the border, cut to the body, leaves exactly one
    // line width on the inside. It comes last to cover the ends of the facet lines.
    r.fill(edge(body, kLine * 2) & body, kInk);
}

float facingLight(V from, V to, V centre) {
    // Outward normal of the edge from -> to, compared with the light from the top left.
    const V mid = (from + to) * 0.5f;
    // The direction from the centre to the middle of the edge stands in for the true
    // perpendicular. It needs no winding order and is close enough for outlines that are roughly
    // even about their centre.
    V n = mid - centre;
    // An edge whose middle falls on the centre has no direction and normalizing it would divide by
    // zero, so it counts as facing up.
    n = glm::length(n) > 0 ? glm::normalize(n) : V(0, -1);
    // Maps the cosine from -1..1 to 0..1. The light direction normalizes to about (-0.61, -0.79),
    // so an edge facing straight up gets 0.5 + 0.5 * 0.79, about 0.90, and one facing straight
    // down about 0.10. The clamp catches rounding.
    return std::clamp(0.5f + 0.5f * glm::dot(n, glm::normalize(V(-1, -1.3f))), 0.0f, 1.0f);
}

// Facets between an outer and an inner ring of points of the same count, with the inner table.
std::vector<Facet> crownFacets(const std::vector<V>& outer, const std::vector<V>& inner, V centre, float tableLight) {
    std::vector<Facet> f;
    for (size_t i = 0; i < outer.size(); ++i) {
        // Wraps round so that the last facet closes the ring: with 8 points, i = 7 joins point 7
        // to point 0. The inner ring is read with the same indices, so it needs at least as many
        // points as the outer, listed in the same order and from the same corner.
        const size_t j = (i + 1) % outer.size();
        f.push_back({{outer[i], outer[j], inner[j], inner[i]}, facingLight(outer[i], outer[j], centre)});
    }
    // The table goes in last, so its fill and border are painted over the inner ends of the ring's
    // facets.
    f.push_back({inner, tableLight});
    return f;
}

// ---- the collectibles ----

void book(Raster& r) {
    // The drawing is laid out upright and each part is turned by the same helper about the same
    // middle, so parts keep their places relative to each other. The other drawings with such a
    // helper work the same way; a part added without it would sit crooked.
    auto R = [](const Shape& s) { return s.rotated(-10, kMid); };
    const Tone cover = tone(rgb(44, 118, 222));
    const Shape front = shape::roundRect({58, 58}, {34, 44}, 7);
    // Painted from back to front: back cover, pages, bookmark, then the front cover. Each layer is
    // shifted less to the bottom right than the one behind it, 10 units for the back cover and 6
    // for the pages, and those offsets are what shows as thickness.
    part(r, R(front.moved({10, 9})), {cover.dark, mixColor(cover.dark, kDeep, 0.3f), kDeep}, 3, false);
    // The page block shows along the right and the bottom, with a line per page bundle.
    r.draw(R(front.moved({6, 5}).grown(-1.5f)), rgb(255, 248, 228), kInk, 2.5f);
    // These are whole outlines of the cover, shifted by up to about (4.7, 4). The front cover
    // painted next hides all but their right and bottom sides.
    for (float k : {2.2f, 3.6f}) r.fill(R(edge(front.moved({k * 1.3f, k * 1.1f}), 1.2f)), rgb(196, 176, 150));
    // The bookmark hangs out from between the pages.
    r.draw(R(shape::polygon({{70, 96}, {80, 96}, {80, 122}, {75, 116}, {70, 122}})), rgb(232, 52, 70), kInk, 2.5f);
    part(r, R(front), cover);
    const Shape face = R(front.grown(-kLine + 0.5f));
    // A half plane covers the side its normal points away from, so this one covers x below 34. Cut
    // to the cover, which starts at x = 24, it leaves a spine strip.
    r.fill(face & R(shape::halfPlane({34, 0}, {1, 0})), withAlpha(cover.dark, 0.9f));
    r.fill(R(shape::capsule({34, 17}, {34, 99}, 1.2f)), withAlpha(kInk, 0.7f));
    for (float y : {30.0f, 86.0f}) r.fill(face & R(shape::roundRect({29, y}, {6, 3}, 1.5f)), kGold.base);
    part(r, R(shape::star({64, 56}, 17, 7.5f, 5)), kGold, 3, false);
    r.fill(R(shape::ellipse({44, 26}, {9, 3.5f})), Color{1, 1, 1, 0.5f});
}

void watermelon(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(-14, kMid); };
    const V c{64, 36};
    const Shape below = shape::halfPlane({0, 36}, {0, -1});
    part(r, R(shape::circle(c, 58) & below), tone(rgb(60, 170, 70)), 5, false);
    // The cut runs along y = 36 and its dark edge takes the first 3.5 units below. The pale rind
    // and the flesh start at 36 + 3 = 39, so they meet the edge without covering it. The radii 58,
    // 50.5 and 46 set the thickness of the layers.
    r.fill(R(shape::circle(c, 50.5f) & shape::halfPlane({0, 36 + kLine - 0.5f}, {0, -1})), rgb(226, 250, 200));
    const Shape flesh = shape::circle(c, 46) & shape::halfPlane({0, 36 + kLine - 0.5f}, {0, -1});
    // The paint is placed in canvas coordinates and does not turn with the shape, so its centre
    // has to be turned by the same -14 degrees by hand.
    r.fill(R(flesh), paint::radial(turned(c, -14, kMid), 46, rgb(255, 96, 110), rgb(236, 40, 64)));
    r.fill(R(edge(shape::circle(c, 46), 1.4f) & shape::halfPlane({0, 36 + kLine}, {0, -1})), rgb(190, 30, 50));
    // Subtracting a circle shifted up and left leaves a crescent of shade at the bottom right, the
    // same trick that part uses.
    r.fill(R(flesh - shape::circle(c + V(-6, -8), 46)), withAlpha(rgb(180, 20, 50), 0.5f));
    // Seeds point out from the middle of the cut.
    const float seeds[][2] = {{30, 44}, {30, 72}, {30, 100}, {30, 128}, {30, 156}, {16, 62}, {16, 118}};
    // Each seed is a distance from the middle of the cut and an angle. Angles start at the right
    // and run clockwise, so 90 is straight down. The seed is drawn upright and turned by the angle
    // less 90: at 90 it stays upright, at 30 it turns by -60 and so still points at the middle.
    for (const auto& s : seeds) {
        const float a = s[1] * std::numbers::pi_v<float> / 180;
        const V at = c + V(std::cos(a), std::sin(a)) * s[0];
        r.fill(R(shape::ellipse(at, {2.6f, 4.6f}).rotated(s[1] - 90, at)), rgb(48, 24, 30));
        r.fill(R(shape::circle(at + V(-0.8f, -1.5f), 1)), Color{1, 1, 1, 0.8f});
    }
    r.fill(R(shape::capsule({20, 40}, {108, 40}, 1.6f)), Color{1, 1, 1, 0.45f});
}

void bomb(Raster& r) {
    const V c{58, 74};
    part(r, shape::circle(c, 40), {rgb(110, 118, 150), rgb(54, 58, 82), rgb(22, 22, 36)}, 9);
    gloss(r, {42, 56}, {12, 7}, -40, 0.8f);
    r.fill(shape::circle({34, 72}, 2.5f), Color{1, 1, 1, 0.6f});
    part(r, shape::roundRect({85, 45}, {12, 8}, 3).rotated(45, {85, 45}), kSteel, 3, false);
    const Shape fuse = shape::path({{90, 38}, {95, 31}, {98, 24}, {104, 18}, {110, 15}}, 2.6f);
    r.draw(fuse.grown(2.2f), rgb(238, 206, 150), kInk, 2.4f);
    r.draw(shape::star({111, 14}, 15, 6, 8, -90), rgb(255, 130, 30), kInk, 2.5f);
    // Eight points stand 45 degrees apart, so turning the inner flame by 23 degrees against the
    // outer one puts its points into the outer one's gaps.
    r.fill(shape::star({111, 14}, 9, 4, 8, -67), rgb(255, 230, 70));
    r.fill(shape::circle({111, 14}, 3), kWhite);
}

void bow(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(-45, kMid).moved({-2, 2}); };
    // The bow bends to the right; its string is drawn back to the arrow's nock on the left.
    const V c{34, 64};
    const float a = 60 * std::numbers::pi_v<float> / 180;
    // At 60 degrees and radius 60 the upper tip lands on (64, 12). The bottom tip mirrors it
    // across the bow's axis at y = 64, giving y = 116. The limb below uses the same centre, radius
    // and angles, so all three must change together or the string comes loose from the bow.
    const V top = c + V(std::cos(a), -std::sin(a)) * 60.0f;
    const V bottom{top.x, 2 * c.y - top.y};
    const V nock{34, 64};
    for (const V& t : {top, bottom}) {
        // The string goes down before the limb, so its ends are tucked under the wood and the tip
        // knobs then cover the joint.
        r.fill(R(shape::capsule(t, nock, 1.4f).grown(1.4f)), kInk);
        r.fill(R(shape::capsule(t, nock, 1.4f)), rgb(250, 246, 232));
    }
    part(r, R(shape::arc(c, 60, -60, 60, 15, 6)), kWood, 4, false);
    for (const V& t : {top, bottom}) r.draw(R(shape::circle(t, 5)), kWood.dark, kInk, 2.5f);
    part(r, R(shape::roundRect({94, 64}, {7, 12}, 3)), tone(rgb(196, 52, 58)), 2, false);
    // The arrow: shaft, head and feathers.
    r.draw(R(shape::capsule(nock, {108, 64}, 2.6f).grown(1.5f)), rgb(240, 214, 160), kInk, 2.2f);
    part(r, R(rounded({{126, 64}, {104, 52}, {109, 64}, {104, 76}}, 1)), kSteel, 2, false);
    // The sign mirrors one feather across the shaft: its outer corners lie at y = 64 - 13 and y =
    // 64 + 13.
    for (float s : {-1.0f, 1.0f})
        r.draw(R(shape::polygon({{34, 64}, {52, 64}, {58, 64 + s * 13}, {42, 64 + s * 13}})), rgb(240, 70, 80), kInk, 2.5f);
}

void bottle(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(-12, kMid); };
    // The blend melts the body and the neck into one shape with curved shoulders, so a single dark
    // edge runs round both. A plain union would leave sharp corners where they meet.
    const Shape body = shape::roundRect({64, 86}, {28, 30}, 15).blend(shape::roundRect({64, 40}, {9, 20}, 4), 16);
    part(r, R(shape::roundRect({64, 13}, {7.5f, 8}, 3)), tone(rgb(200, 146, 90)), 3, false);
    part(r, R(body), tone(rgb(44, 180, 104)), 8);
    const Shape inside = R(body.grown(-kLine + 0.5f));
    // The label is cut wider than the bottle, 40 against 28 to each side, and clipped to the
    // glass, so its ends follow the bottle's sides. Its border lines at y = 74 and 102 come from
    // its centre and half height, 88 - 14 and 88 + 14.
    r.fill(inside & R(shape::roundRect({64, 88}, {40, 14}, 1)), rgb(255, 244, 214));
    r.fill(inside & R(shape::roundRect({64, 88}, {40, 4}, 1)), rgb(230, 70, 70));
    for (float y : {74.0f, 102.0f}) r.fill(inside & R(edge(shape::halfPlane({0, y}, {0, 1}), 1.5f)), kInk);
    r.draw(R(shape::roundRect({64, 23}, {11.5f, 4}, 2)), tone(rgb(44, 180, 104)).light, kInk, 2.5f);
    r.fill(R(shape::capsule({47, 64}, {47, 100}, 3.5f)), Color{1, 1, 1, 0.55f});
    r.fill(R(shape::capsule({60, 30}, {60, 46}, 2)), Color{1, 1, 1, 0.55f});
}

void cake(Raster& r) {
    part(r, shape::ellipse({64, 110}, {56, 11}), tone(rgb(190, 212, 240)), 4, false);
    const Shape sponge = shape::roundRect({64, 88}, {45, 21}, 9);
    part(r, sponge, tone(rgb(150, 88, 56)), 6, false);
    r.fill(sponge.grown(-kLine + 0.5f) & shape::roundRect({64, 94}, {50, 3.5f}, 1), rgb(255, 240, 220));
    Shape icing = shape::roundRect({64, 70}, {47, 10}, 10);
    const float drips[][2] = {{26, 12}, {42, 8}, {58, 16}, {76, 9}, {92, 14}, {104, 6}};
    // Each pair is a drip's x and its length below y = 72. The drip {58, 16} ends at 88 and its
    // round tip adds 5.5 more. The drips join the icing before it is painted, so one edge follows
    // the whole wavy border and no lines cut across it.
    for (const auto& d : drips) icing = icing | shape::capsule({d[0], 72}, {d[0], 72 + d[1]}, 5.5f);
    part(r, icing, tone(rgb(255, 118, 172)), 4);
    const Color sprinkles[] = {rgb(255, 240, 90), rgb(120, 220, 255), kWhite, rgb(140, 255, 140)};
    const float sp[][3] = {{44, 66, 30}, {56, 72, -20}, {74, 65, 60}, {86, 71, -50}, {100, 67, 10}, {30, 70, 80}};
    for (int i = 0; i < 6; ++i) {
        const V at{sp[i][0], sp[i][1]};
        // The four colours repeat over the six sprinkles, so the last two take the first two
        // colours again. The loop's bound has to match the number of rows in the position table.
        r.fill(shape::capsule(at - V(3, 0), at + V(3, 0), 1.6f).rotated(sp[i][2], at), sprinkles[i % 4]);
    }
    for (float x : {34.0f, 94.0f}) {
        part(r, shape::circle({x, 58}, 7.5f), tone(rgb(230, 30, 50)), 3, false);
        r.fill(shape::circle({x - 2.5f, 55.5f}, 2), Color{1, 1, 1, 0.85f});
    }
    // The candle and its flame.
    const Shape candle = shape::roundRect({64, 46}, {6, 15}, 2);
    r.draw(candle, kWhite, kInk, kLine);
    for (float y : {36.0f, 46.0f, 56.0f})
        r.fill(candle.grown(-kLine + 0.5f) & shape::capsule({54, y + 6}, {74, y - 6}, 2.2f), rgb(80, 150, 255));
    r.fill(shape::capsule({64, 31}, {64, 27}, 1.2f), kInk);
    r.draw(shape::egg({64, 20}, 7, 13, 6), rgb(255, 150, 40), kInk, 2.5f);
    r.fill(shape::egg({64, 21}, 3.5f, 7, 3.5f), rgb(255, 240, 120));
}

void cleaver(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(-22, kMid).moved({0, 6}); };
    part(r, R(shape::roundRect({20, 60}, {18, 8.5f}, 8)), kWood, 3, false);
    for (float x : {13.0f, 26.0f}) r.draw(R(shape::circle({x, 60}, 2.6f)), kSteel.light, kInk, 1.5f);
    // The hanging hole is subtracted after the rounding; done before, the shrinking and growing
    // would act on the hole's border as well.
    const Shape blade = rounded({{42, 32}, {110, 26}, {112, 84}, {42, 88}}, 5) - shape::circle({99, 38}, 6);
    part(r, R(blade), kSteel, 7);
    // Overlapping the shrunken blade with a slanted strip leaves a bright band along the lower
    // side, the sharpened edge, without touching the dark outline.
    r.fill(R(blade.grown(-kLine - 0.5f) & shape::polygon({{40, 78}, {116, 72}, {116, 90}, {40, 96}})),
           Color{1, 1, 1, 0.55f});
    r.fill(R(edge(shape::circle({99, 38}, 6), 1.5f)), kInk);
    // The collar is painted last because it covers the join: the handle ends at x = 38 and the
    // blade starts at 42.
    r.draw(R(shape::roundRect({40, 60}, {4.5f, 12}, 2)), kSteel.dark, kInk, 2.5f);
}

void duck(Raster& r) {
    const Tone yellow{rgb(255, 246, 150), rgb(255, 208, 40), rgb(232, 136, 20)};
    const Shape body = shape::ellipse({56, 86}, {44, 27}).blend(shape::polygon({{12, 58}, {34, 72}, {24, 92}}), 8);
    const Shape head = shape::circle({80, 46}, 23);
    // Head and body are blended into one shape before painting, so no dark line crosses the neck.
    // The wing and the bill are painted separately because they should have edges of their own.
    part(r, body.blend(head, 10), yellow, 8);
    part(r, shape::ellipse({50, 84}, {21, 12}).rotated(-14, {50, 84}), yellow, 4, false);
    part(r, shape::ellipse({105, 53}, {14, 6.5f}).rotated(8, {105, 53}).blend(shape::ellipse({102, 59}, {11, 4.5f}), 3),
         tone(rgb(255, 128, 30)), 3, false);
    r.fill(shape::ellipse({87, 40}, {4.5f, 5.5f}), kInk);
    r.fill(shape::circle({88.5f, 38}, 1.8f), kWhite);
    r.fill(shape::ellipse({84, 55}, {5, 3}), withAlpha(rgb(255, 110, 90), 0.5f));
    // Clipped to the head shrunk by 4.5, so the shine cannot run over the dark edge however it is
    // turned.
    r.fill(shape::ellipse({72, 32}, {7, 4}).rotated(-35, {72, 32}) & head.grown(-kLine - 1), Color{1, 1, 1, 0.6f});
}

void egg(Raster& r) {
    const Shape e = shape::egg({64, 70}, 38, 52, 40);
    part(r, e, {rgb(255, 252, 240), rgb(248, 226, 190), rgb(206, 160, 118)}, 10);
    const float spots[][3] = {{78, 48, 3}, {86, 66, 2.2f}, {52, 92, 2.6f}, {74, 90, 3.2f}, {92, 84, 2}, {60, 36, 2}};
    // The third number is a spot's half width; its half height is three quarters of that, so the
    // freckles lie flat on the shell.
    for (const auto& s : spots)
        r.fill(shape::ellipse({s[0], s[1]}, {s[2], s[2] * 0.75f}), withAlpha(rgb(196, 140, 96), 0.75f));
    gloss(r, {48, 44}, {7, 13}, 20, 0.8f);
}

void emerald(Raster& r) {
    const std::vector<V> outer{{48, 14}, {80, 14}, {98, 32}, {98, 96}, {80, 114}, {48, 114}, {30, 96}, {30, 32}};
    // The inner ring starts at the same top left corner as the outer one and runs the same way
    // round, as crownFacets needs. Its eight pairs of corners give eight sloping facets and the
    // table.
    const std::vector<V> inner{{54, 32}, {74, 32}, {81, 39}, {81, 89}, {74, 96}, {54, 96}, {47, 89}, {47, 39}};
    gem(r, outer, crownFacets(outer, inner, {64, 64}, 0.62f), {rgb(150, 255, 196), rgb(30, 196, 112), rgb(8, 100, 70)});
    r.fill(shape::polygon({{54, 32}, {64, 32}, {47, 60}, {47, 39}}), Color{1, 1, 1, 0.35f});
    sparkle(r, {52, 38}, 11);
}

void firewood(Raster& r) {
    const Tone bark = tone(rgb(146, 88, 46));
    const V ends[] = {{56, 52}, {32, 90}, {80, 90}};
    const V back{18, -14};
    // The upper log is painted first so that the lower two overlap it. All the sides are finished
    // before any cut end is drawn; in a single loop, the side of a later log could cover the end
    // of an earlier one.
    for (const V& e : ends) {
        const Shape log = shape::capsule(e, e + back, 22);
        part(r, log, bark, 4, false);
        for (float k : {-11.0f, 0.0f, 11.0f})
            r.fill(log.grown(-kLine) & shape::capsule(e + V(4, k - 4), e + back + V(4, k - 4), 1.3f),
                   withAlpha(bark.dark, 0.8f));
    }
    for (const V& e : ends) {
        r.draw(shape::circle(e, 22), bark.base, kInk, kLine);
        // The lighter wood has radius 17 inside a bark circle of 22, leaving a bark ring 5 wide.
        // The gradient's centre is moved 4 units up and left so that the end looks lit from that
        // side.
        r.draw(shape::circle(e, 17), paint::radial(e - V(4, 4), 20, rgb(255, 226, 170), rgb(226, 170, 104)),
               withAlpha(bark.dark, 1), 1.8f);
        for (float rr : {11.0f, 5.5f}) r.fill(shape::ring(e + V(0.5f, 0.5f), rr, 1.5f), rgb(196, 132, 76));
        r.fill(shape::circle(e + V(0.5f, 0.5f), 1.6f), rgb(170, 110, 60));
        r.fill(shape::capsule(e + V(2, -2), e + V(13, -12), 1), withAlpha(rgb(150, 95, 50), 0.8f));
    }
}

void key(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(-38, kMid); };
    const Shape bowRing = shape::circle({28, 64}, 22) - shape::circle({28, 64}, 9);
    const Shape shaft = shape::roundRect({78, 64}, {36, 6.5f}, 3);
    const Shape teeth = shape::roundRect({96, 76}, {4.5f, 10}, 1.5f) | shape::roundRect({108, 74}, {4.5f, 8}, 1.5f);
    // Ring, shaft and teeth are joined before painting, so a single edge runs round the key,
    // including the hole in the ring. The collar is then laid on top as a part of its own.
    part(r, R(bowRing | shaft | teeth), kGold, 6);
    part(r, R(shape::roundRect({52, 64}, {4.5f, 11}, 2)), kGold, 2, false);
    r.fill(R(shape::arc({28, 64}, 15.5f, 190, 260, 3)), Color{1, 1, 1, 0.7f});
}

void pickaxe(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(32, kMid).moved({-2, 4}); };
    part(r, R(shape::capsule({64, 124}, {64, 30}, 6)), kWood, 3, false);
    r.fill(R(shape::capsule({62, 118}, {62, 40}, 1.5f)), Color{1, 1, 1, 0.35f});
    // The angles 222 to 318 lie evenly about 270, which is straight up, so the head is centred
    // over the handle. Its crown is at y = 86 - 60 = 26, where the handle's top and the socket
    // painted last meet it.
    part(r, R(shape::arc({64, 86}, 60, 222, 318, 17, 3)), kSteel, 5);
    part(r, R(shape::roundRect({64, 32}, {9.5f, 10}, 3)), kSteel, 3, false);
}

void basket(Raster& r) {
    const Tone wicker{rgb(250, 210, 140), rgb(214, 150, 74), rgb(150, 90, 40)};
    // Angles 180 to 360 make the upper half of a circle. The handle and the fruit come before the
    // body, which then hides their lower ends so that they seem to stand inside.
    part(r, shape::arc({64, 62}, 40, 180, 360, 8), wicker, 3, false);
    part(r, shape::circle({50, 50}, 14), tone(rgb(232, 46, 52)), 5, false);
    part(r, shape::circle({78, 48}, 13), tone(rgb(120, 210, 60)), 5, false);
    r.fill(shape::capsule({78, 35}, {82, 29}, 1.6f), kInk);
    r.fill(shape::circle({45, 44}, 3), Color{1, 1, 1, 0.7f});
    const Shape body = rounded({{18, 60}, {110, 60}, {96, 116}, {32, 116}}, 6);
    part(r, body, wicker, 6, false);
    // Woven rows: each row of strands sits half a strand along from the one above.
    const Shape inside = body.grown(-kLine);
    int row = 0;
    for (float y = 70; y < 116; y += 11, ++row)
        for (float x = (row % 2) ? 10.0f : 18.0f; x < 120; x += 16)
            r.fill(inside & shape::roundRect({x, y}, {6, 3.8f}, 3.8f), withAlpha(wicker.light, 0.7f));
    // The first line, at 75.5, is midway between the strand rows at 70 and 81. Both loops step by
    // 11, so changing the step in one means changing it in the other.
    for (float y = 75.5f; y < 116; y += 11)
        r.fill(inside & shape::capsule({0, y}, {128, y}, 0.8f), withAlpha(wicker.dark, 0.9f));
    part(r, shape::roundRect({64, 61}, {49, 7}, 7), wicker, 3, false);
    for (float x = 22; x < 108; x += 9) r.fill(shape::capsule({x, 57}, {x + 5, 65}, 1), withAlpha(wicker.dark, 0.8f));
}

void potato(Raster& r) {
    const Tone skin{rgb(252, 220, 146), rgb(228, 170, 90), rgb(168, 108, 50)};
    // Two round lumps blended into a tilted ellipse give the uneven outline. They are merged
    // before painting so that the potato has one edge and one shade.
    const Shape body = shape::ellipse({62, 74}, {45, 36})
                           .rotated(-14, {62, 74})
                           .blend(shape::circle({30, 60}, 20), 10)
                           .blend(shape::circle({92, 88}, 18), 10);
    part(r, body, skin, 9);
    const float spots[][2] = {{26, 80}, {96, 68}, {66, 102}, {44, 98}, {84, 102}};
    for (const auto& s : spots) r.fill(shape::ellipse({s[0], s[1]}, {3, 2}), withAlpha(skin.dark, 0.8f));
    for (const V& e : {V{48, 66}, V{74, 62}}) {
        r.fill(shape::ellipse(e, {5, 7}), kInk);
        r.fill(shape::circle(e + V(-1.5f, -2.5f), 2), kWhite);
    }
    // Measured clockwise from the right, 30 to 150 passes through 90 at the bottom, which makes
    // the arc a smile. From 210 to 330 it would be a frown.
    r.fill(shape::arc({62, 72}, 13, 30, 150, 3.5f), kInk);
    for (const V& b : {V{36, 80}, V{88, 74}}) r.fill(shape::ellipse(b, {6.5f, 4}), withAlpha(rgb(255, 110, 110), 0.55f));
    // The extra life it stands for.
    part(r, shape::heart({100, 30}, 19), tone(rgb(240, 40, 70)), 4);
    gloss(r, {92, 24}, {5, 3}, -30, 0.85f);
}

void mallet(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(-32, kMid).moved({0, 4}); };
    part(r, R(shape::capsule({64, 56}, {64, 124}, 6.5f)), kWood, 3, false);
    // The grip goes over the finished handle, the head over the handle's top and the steel bands
    // over the head, so each join is hidden by the part that follows.
    part(r, R(shape::roundRect({64, 114}, {8.5f, 11}, 4)), tone(rgb(200, 60, 60)), 2, false);
    part(r, R(shape::roundRect({64, 36}, {40, 20}, 9)), {rgb(250, 214, 156), rgb(222, 162, 96), rgb(156, 96, 50)}, 7);
    for (float x : {34.0f, 94.0f}) part(r, R(shape::roundRect({x, 36}, {5, 21}, 2)), kSteel, 2, false);
}

void meat(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(-32, kMid); };
    // One bone end, mirrored by a direction of 1 or -1: a short shaft and two knobs 19 units out
    // and 7 to each side. From x = 92 with direction 1, the knobs sit at x = 111.
    auto boneEnd = [&](V at, float dir) {
        part(r,
             R(shape::capsule(at, at + V(dir * 16, 0), 5.5f)
                   .blend(shape::circle(at + V(dir * 19, -7), 8), 4)
                   .blend(shape::circle(at + V(dir * 19, 7), 8), 4)),
             kBone, 3, false);
    };
    boneEnd({92, 64}, 1);
    boneEnd({30, 64}, -1);
    // The meat is painted over the bones and reaches from x = 20 to 100, so the shafts' inner ends
    // at 30 and 92 are buried in it.
    const Shape m = shape::ellipse({58, 64}, {38, 31}).blend(shape::ellipse({86, 64}, {14, 17}), 14);
    part(r, R(m), {rgb(246, 140, 104), rgb(206, 82, 58), rgb(140, 42, 32)}, 9);
    r.fill(R(shape::ellipse({50, 52}, {20, 9})), withAlpha(rgb(255, 200, 170), 0.4f));
    gloss(r, {38, 58}, {6, 3.5f}, -60, 0.8f);
}

void hoe(Raster& r) {
    // A draw hoe: a broad blade across the top of a long handle, its socket set in the middle.
    auto R = [](const Shape& s) { return s.rotated(-35, kMid).moved({4, 2}); };
    part(r, R(shape::capsule({64, 124}, {64, 34}, 5.5f)), kWood, 3, false);
    r.fill(R(shape::capsule({62, 118}, {62, 42}, 1.4f)), Color{1, 1, 1, 0.35f});
    const Shape blade = rounded({{30, 14}, {98, 14}, {90, 34}, {38, 34}}, 3);
    part(r, R(blade), kSteel, 5);
    r.fill(R(blade.grown(-kLine) & shape::halfPlane({0, 18}, {0, 1})), Color{1, 1, 1, 0.6f});
    // The socket and its collar are painted after the blade and the handle because they cover the
    // place where the two cross.
    part(r, R(rounded({{57, 30}, {71, 30}, {69, 46}, {59, 46}}, 2)), kSteel, 2, false);
    part(r, R(shape::roundRect({64, 48}, {7, 4}, 2)), kSteel, 2, false);
}

void pig(Raster& r) {
    const Tone pink{rgb(255, 222, 232), rgb(255, 164, 190), rgb(220, 96, 140)};
    for (float s : {-1.0f, 1.0f}) {
        // Takes x as a distance from the middle line, so the same numbers describe both ears:
        // p(40, 46) is (24, 46) for the left ear and (104, 46) for the right. The ears come before
        // the head, which covers their roots.
        const auto p = [s](float x, float y) { return V(64 + s * x, y); };
        part(r, rounded({p(40, 46), p(32, 10), p(8, 30)}, 4), pink, 3, false);
        r.fill(rounded({p(35, 38), p(30, 17), p(15, 31)}, 3), pink.dark);
    }
    part(r, shape::ellipse({64, 72}, {47, 40}), pink, 9);
    part(r, shape::ellipse({64, 84}, {19, 13}), {rgb(255, 200, 214), rgb(250, 130, 164), rgb(210, 80, 120)}, 3, false);
    for (float x : {57.0f, 71.0f}) r.fill(shape::ellipse({x, 84}, {3.5f, 5.5f}), rgb(150, 40, 80));
    for (float x : {44.0f, 84.0f}) {
        r.fill(shape::ellipse({x, 62}, {5, 7}), kInk);
        r.fill(shape::circle({x - 1.5f, 59.5f}, 2), kWhite);
    }
    for (float x : {30.0f, 98.0f}) r.fill(shape::ellipse({x, 82}, {7, 4}), withAlpha(rgb(255, 90, 120), 0.45f));
}

void ruby(Raster& r) {
    // Side view of a brilliant: a crown of facets over a pavilion that comes to a point.
    const std::vector<V> outline{{36, 24}, {92, 24}, {112, 46}, {64, 114}, {16, 46}};
    // The two middle points split the top edge from 36 to 92 into thirds. Neighbouring facets use
    // these same points, so they share whole sides; moving a point in one facet only would open a
    // gap. The first and last points must also stay equal to the outline's corners.
    const V top[] = {{36, 24}, {54.7f, 24}, {73.3f, 24}, {92, 24}};
    const V girdle[] = {{16, 46}, {40, 46}, {64, 46}, {88, 46}, {112, 46}};
    const V point{64, 114};
    std::vector<Facet> f;
    f.push_back({{girdle[0], top[0], girdle[1]}, 0.85f});
    f.push_back({{top[0], top[1], girdle[1]}, 1.0f});
    f.push_back({{girdle[1], top[1], girdle[2]}, 0.7f});
    f.push_back({{top[1], top[2], girdle[2]}, 0.9f});
    f.push_back({{girdle[2], top[2], girdle[3]}, 0.55f});
    f.push_back({{top[2], top[3], girdle[3]}, 0.7f});
    f.push_back({{girdle[3], top[3], girdle[4]}, 0.4f});
    // The brightness is set by hand and falls from left to right, in the crown as in these lower
    // facets, to agree with light from the top left.
    const float pav[] = {0.55f, 0.35f, 0.25f, 0.1f};
    for (int i = 0; i < 4; ++i) f.push_back({{girdle[i], girdle[i + 1], point}, pav[i]});
    gem(r, outline, f, {rgb(255, 150, 160), rgb(232, 30, 60), rgb(130, 0, 40)});
    sparkle(r, {44, 32}, 12);
}

void sapphire(Raster& r) {
    // Top view of a round brilliant: an eight-sided table inside a ring of star facets.
    const V c{64, 64};
    // Three rings about one centre: 16 points on the outline, 8 at the corners of the table, and 8
    // between them that are turned half a step, 22.5 degrees, from the table's corners.
    std::vector<V> outer, mid, inner;
    for (int i = 0; i < 16; ++i) {
        const float a = (float(i) * 22.5f - 90) * std::numbers::pi_v<float> / 180;
        outer.push_back(c + V(std::cos(a), std::sin(a)) * 54.0f);
    }
    for (int i = 0; i < 8; ++i) {
        const float a = (float(i) * 45 - 90) * std::numbers::pi_v<float> / 180;
        const float b = (float(i) * 45 - 67.5f) * std::numbers::pi_v<float> / 180;
        inner.push_back(c + V(std::cos(a), std::sin(a)) * 25.0f);
        mid.push_back(c + V(std::cos(b), std::sin(b)) * 38.0f);
    }
    std::vector<Facet> f;
    for (size_t i = 0; i < 8; ++i) {
        const V& a = inner[i];
        const V& b = inner[(i + 1) % 8];
        const V& m = mid[i];
        f.push_back({{a, b, m}, facingLight(a, b, c) * 0.8f + 0.2f});
        // outer[2 * i] lies in the same direction as inner[i], and outer[2 * i + 1] in that of
        // mid[i]; the facets rely on this match. Each step adds a triangle beside the table and
        // two facets out to the rim, so eight steps and the table make 25 facets.
        f.push_back({{a, m, outer[2 * i + 1], outer[2 * i]}, facingLight(outer[2 * i], m, c)});
        // On the last step, i = 7, both indices wrap: (2 * 7 + 2) % 16 is 0 and the next table
        // corner is inner[0], which closes the ring.
        f.push_back({{m, b, outer[(2 * i + 2) % 16], outer[2 * i + 1]}, facingLight(m, b, c) * 0.9f});
    }
    f.push_back({inner, 0.62f});
    gem(r, outer, f, {rgb(170, 210, 255), rgb(40, 110, 240), rgb(14, 30, 140)});
    sparkle(r, {46, 40}, 12);
}

void amethyst(Raster& r) {
    // A six-sided crystal, pointed at both ends, standing at a slant.
    auto T = [](std::vector<V> pts) {
        // gem takes points and not a finished shape, so the slant is applied to the points. The
        // outline, the facets and the sparkle all turn by the same 16 degrees about the same
        // middle, which keeps shared corners together. The list is taken by value, so turning it
        // leaves the caller's alone.
        for (V& p : pts) p = turned(p, 16, kMid);
        return pts;
    };
    const std::vector<V> outline = T({{64, 6}, {94, 34}, {94, 92}, {64, 122}, {34, 92}, {34, 34}});
    std::vector<Facet> f{
        {T({{64, 6}, {34, 34}, {52, 40}}), 0.9f},
        {T({{64, 6}, {52, 40}, {76, 40}}), 1.0f},
        {T({{64, 6}, {76, 40}, {94, 34}}), 0.6f},
        {T({{34, 34}, {52, 40}, {52, 88}, {34, 92}}), 0.7f},
        {T({{52, 40}, {76, 40}, {76, 88}, {52, 88}}), 0.55f},
        {T({{76, 40}, {94, 34}, {94, 92}, {76, 88}}), 0.3f},
        {T({{34, 92}, {52, 88}, {64, 122}}), 0.4f},
        {T({{52, 88}, {76, 88}, {64, 122}}), 0.25f},
        {T({{76, 88}, {94, 92}, {64, 122}}), 0.1f},
    };
    gem(r, outline, f, {rgb(236, 176, 255), rgb(160, 64, 226), rgb(70, 10, 120)});
    sparkle(r, turned({48, 44}, 16, kMid), 11);
}

void shovel(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(38, kMid); };
    // The slot is cut out before painting, so the grip gets a dark edge round the slot too.
    part(r, R(shape::roundRect({64, 12}, {15, 7.5f}, 7) - shape::roundRect({64, 12}, {8.5f, 2.2f}, 2)), kWood, 3, false);
    part(r, R(shape::capsule({64, 18}, {64, 76}, 5)), kWood, 3, false);
    const Shape blade = rounded({{40, 82}, {88, 82}, {90, 104}, {64, 126}, {38, 104}}, 5);
    part(r, R(blade), kSteel, 7);
    r.fill(R(shape::capsule({64, 88}, {64, 112}, 2.2f)), withAlpha(kSteel.dark, 0.8f));
    // Covers the join between the shaft, which ends near y = 81, and the blade, which starts at
    // 82.
    part(r, R(rounded({{57, 70}, {71, 70}, {74, 86}, {54, 86}}, 2)), kSteel, 2, false);
}

void sword(Raster& r) {
    auto R = [](const Shape& s) { return s.rotated(45, kMid); };
    const Shape blade = shape::polygon({{55, 20}, {64, 2}, {73, 20}, {73, 88}, {55, 88}});
    part(r, R(blade), kSteel, 4, false);
    // The normal points left, so the half plane covers x above 64, the right half of the blade.
    // After the 45 degree turn that half faces the bottom right, away from the light.
    r.fill(R(blade.grown(-kLine + 0.5f) & shape::halfPlane({64, 0}, {-1, 0})), withAlpha(kSteel.dark, 0.5f));
    r.fill(R(shape::capsule({64, 24}, {64, 84}, 1.5f)), withAlpha(kSteel.dark, 0.9f));
    part(r, R(shape::roundRect({64, 104}, {5.5f, 11}, 3)), tone(rgb(70, 90, 190)), 2, false);
    for (float y : {98.0f, 104.0f, 110.0f}) r.fill(R(shape::capsule({59, y + 2}, {69, y - 2}, 1)), withAlpha(kInk, 0.8f));
    // Bar and end knobs are one union with one edge. The guard is painted after the blade and the
    // grip because both run under it.
    part(r, R(shape::roundRect({64, 91}, {22, 5.5f}, 4) | shape::circle({40, 91}, 6.5f) | shape::circle({88, 91}, 6.5f)),
         kGold, 3, false);
    part(r, R(shape::circle({64, 120}, 7.5f)), kGold, 2, false);
    r.fill(R(shape::circle({64, 120}, 3)), rgb(230, 40, 60));
}

void coinFace(Raster& r, V c, float radius) {
    // The sizes follow the radius so that one drawing serves both the large coin and the small one
    // beside the bag.
    part(r, shape::circle(c, radius), kGold, radius * 0.16f);
    // The line widths have a floor of 1.5 so that they do not fade away on small coins: radius 54
    // gives a ring 3.8 wide, while radius 15 would give 1.05 and gets 1.5.
    r.fill(shape::ring(c, radius * 0.76f, std::max(1.5f, radius * 0.07f)), withAlpha(kGold.dark, 0.9f));
    r.draw(shape::star(c + V(0, 1), radius * 0.46f, radius * 0.2f, 5).grown(-1).grown(1), kGold.light,
           withAlpha(kGold.dark, 1), std::max(1.5f, radius * 0.05f));
    // The shine is a diagonal band wider than the coin is at that place, clipped to the circle
    // inside the dark edge.
    r.fill(shape::circle(c, radius - kLine) &
               shape::capsule(c + V(-radius, radius * 0.1f), c + V(radius * 0.1f, -radius), radius * 0.12f),
           Color{1, 1, 1, 0.5f});
}

void lyingCoin(Raster& r, V c, float radius) {
    // The dark ellipse 3 units lower shows below the face as the coin's thickness. The face must
    // be painted second, or the rim would cover it.
    r.draw(shape::ellipse(c + V(0, 3), {radius, radius * 0.42f}), kGold.dark, kInk, 2.5f);
    r.draw(shape::ellipse(c, {radius, radius * 0.42f}),
           paint::linear(c - V(radius, 0), c + V(radius, 0), kGold.light, kGold.base), kInk, 2.5f);
    r.fill(shape::ellipse(c, {radius * 0.6f, radius * 0.24f}), withAlpha(kGold.dark, 0.5f));
}

void bagOfGold(Raster& r) {
    const Tone burlap{rgb(250, 214, 150), rgb(214, 156, 88), rgb(150, 96, 50)};
    Shape frill = shape::ellipse({64, 34}, {22, 11});
    // The bumps of the sack's mouth are joined to the ellipse first, so they read as one piece of
    // gathered cloth. The sack painted below covers the frill's lower side, and the strap then
    // covers the neck.
    for (const V& b : {V{46, 30}, V{56, 24}, V{72, 24}, V{82, 30}}) frill = frill | shape::circle(b, 8.5f);
    part(r, frill, burlap, 3, false);
    for (float x : {52.0f, 64.0f, 76.0f}) r.fill(shape::circle({x, 32}, 4.5f), kGold.base);
    part(r, shape::ellipse({64, 86}, {44, 34}).blend(shape::roundRect({64, 50}, {15, 10}, 6), 18), burlap, 9);
    part(r, shape::roundRect({64, 47}, {21, 5}, 4).rotated(-4, {64, 47}), tone(rgb(186, 90, 50)), 2, false);
    r.fill(shape::capsule({84, 47}, {92, 58}, 2.5f).grown(1.5f), kInk);
    r.fill(shape::capsule({84, 47}, {92, 58}, 2.5f), rgb(210, 110, 60));
    // A dollar sign on the sack.
    const Shape dollar = shape::arc({64, 80}, 7.5f, 90, 330, 4.5f) | shape::arc({64, 94}, 7.5f, 270, 510, 4.5f) |
                         shape::capsule({64, 68}, {64, 106}, 2.2f);
    r.fill(dollar, withAlpha(burlap.dark, 0.95f));
    lyingCoin(r, {26, 108}, 14);
    lyingCoin(r, {28, 101}, 14);
    coinFace(r, {102, 104}, 15);
}

// ---- the power-up HUD ----

void magnet(Raster& r) {
    constexpr float kTurn = -40;
    const V shift{-6, -10};
    auto R = [&](const Shape& s) { return s.rotated(kTurn, kMid).moved(shift); };
    // The legs stand at 64 - 28 and 64 + 28, under the ends of the arc of radius 28, and their
    // half width of 11 is half the arc's width of 22. Changing the arc without the legs would
    // leave steps in the outline.
    const Shape body = shape::arc({64, 52}, 28, 180, 360, 22) | shape::roundRect({36, 70}, {11, 18}, 1) |
                       shape::roundRect({92, 70}, {11, 18}, 1);
    part(r, R(body), tone(rgb(236, 44, 52)), 7);
    for (float x : {36.0f, 92.0f}) part(r, R(shape::roundRect({x, 92}, {11, 8}, 2)), kSteel, 3, false);
    // Sparks jump from the poles.
    for (float x : {36.0f, 92.0f}) {
        // The sparks are built from points, so they repeat the shapes' steps by hand: the turn
        // first, then the shift. In the other order the shift would be turned as well and the
        // sparks would miss the poles.
        const V pole = turned({x, 100}, kTurn, kMid) + shift;
        // A direction is turned about the origin and not shifted. Straight down becomes about
        // (0.64, 0.77), out of the tilted poles toward the bottom right; the perpendicular made
        // from it spreads the three sparks apart.
        const V out = glm::normalize(turned({0, 1}, kTurn, {0, 0}));
        const V side{-out.y, out.x};
        for (float k : {-1.0f, 0.0f, 1.0f}) {
            const V from = pole + out * 6.0f + side * (k * 8.0f);
            // Each spark starts 6 units out from the pole and runs 7 further. The outer two also
            // move 4 units sideways, so the three fan out while the middle one goes straight.
            const V to = from + (out * 7.0f + side * (k * 4.0f));
            r.fill(shape::capsule(from, to, 2.2f).grown(1.6f), kInk);
            r.fill(shape::capsule(from, to, 2.2f), rgb(255, 236, 80));
        }
    }
}

void jetPack(Raster& r) {
    for (float x : {40.0f, 88.0f}) {
        // Flames and nozzles come before the tanks, so the tanks cover their upper ends. The
        // smaller, paler flame lies within the larger to look hotter at the core.
        r.draw(shape::egg({x, 112}, 10, 4, 16), rgb(255, 130, 30), kInk, 2.5f);
        r.fill(shape::egg({x, 112}, 5, 2, 9), rgb(255, 236, 110));
        part(r, rounded({{x - 8, 88}, {x + 8, 88}, {x + 11, 102}, {x - 11, 102}}, 2), kSteel, 2, false);
    }
    part(r, shape::roundRect({64, 56}, {12, 30}, 5), tone(rgb(70, 80, 110)), 3, false);
    for (float x : {40.0f, 88.0f}) {
        const Shape tank = shape::roundRect({x, 56}, {17, 36}, 17);
        part(r, tank, tone(rgb(236, 60, 56)), 6);
        // The band is wider than the tank and clipped to it, so it follows the curved sides. The
        // next line draws the band's border with the same clip, and the two must keep the same
        // rectangle.
        r.fill(tank.grown(-kLine + 0.5f) & shape::roundRect({x, 62}, {20, 5}, 0), kSteel.base);
        r.fill(tank.grown(-kLine + 0.5f) & edge(shape::roundRect({x, 62}, {20, 5}, 0), 1.5f), kInk);
        r.fill(shape::capsule({x - 8, 32}, {x - 8, 50}, 2.5f), Color{1, 1, 1, 0.6f});
    }
    r.draw(shape::roundRect({64, 34}, {10, 6}, 3), kSteel.base, kInk, 2.5f);
}

void springBoots(Raster& r) {
    // The spring under the sole, then the boot.
    std::vector<V> coil;
    // A zigzag between x = 50 and x = 84 that steps down 4.2 each time, from y = 96 to 121.2. Its
    // top ends under the sole and its bottom on the steel plate at 122, both of which are painted
    // over it.
    for (int i = 0; i <= 6; ++i) coil.push_back({i % 2 ? 84.0f : 50.0f, 96.0f + float(i) * 4.2f});
    const Shape spring = shape::path(coil, 2.8f);
    r.fill(spring.grown(2.2f), kInk);
    r.fill(spring, paint::linear({50, 0}, {84, 0}, kSteel.light, kSteel.dark));
    part(r, shape::roundRect({67, 122}, {24, 4}, 2), kSteel, 2, false);
    // The foot and the toe are blended first, then the leg is blended with the result, which
    // rounds the bend at the ankle and leaves no seam.
    const Shape boot = shape::roundRect({47, 52}, {20, 40}, 8)
                           .blend(shape::roundRect({74, 82}, {38, 12}, 10).blend(shape::ellipse({94, 80}, {20, 14}), 10),
                                  10);
    part(r, boot, tone(rgb(40, 150, 240)), 8);
    r.fill(boot.grown(-kLine + 0.5f) & shape::roundRect({48, 20}, {24, 6}, 0), kWhite);
    r.fill(boot.grown(-kLine + 0.5f) & shape::capsule({20, 60}, {70, 64}, 3.5f), rgb(255, 220, 60));
    part(r, shape::roundRect({70, 95}, {44, 5}, 4), tone(rgb(60, 60, 80)), 2, false);
}

// A little propeller plane seen from above, climbing to the top right.
void plane(Raster& r) {
    constexpr float kTurn = 40;
    const V shift{2, 4};
    auto R = [&](const Shape& s) { return s.rotated(kTurn, kMid).moved(shift); };
    // Does for single points what the helper above does for shapes. The canopy's gradient and the
    // shine need it because their positions are given in canvas coordinates.
    auto at = [&](V p) { return turned(p, kTurn, kMid) + shift; };
    const Tone body = tone(rgb(52, 196, 110));
    const Tone wing = tone(rgb(255, 214, 52));
    // Tail wings, main wings with red tips, then the body over them.
    part(r, R(rounded({{64, 92}, {90, 102}, {88, 112}, {64, 108}, {40, 112}, {38, 102}}, 3)), wing, 3, false);
    const Shape wings = R(rounded({{64, 46}, {120, 62}, {118, 76}, {64, 70}, {10, 76}, {8, 62}}, 5));
    part(r, wings, wing, 5);
    // Covers x below 24 and x above 104 before the turn. The wings have been turned already, so
    // both sides of the overlap are in canvas coordinates; turning the wings again here would
    // separate them from their tips.
    const Shape tips = R(shape::halfPlane({24, 0}, {1, 0}) | shape::halfPlane({104, 0}, {-1, 0}));
    r.fill(wings.grown(-kLine + 0.5f) & tips, rgb(236, 60, 56));
    r.fill(wings.grown(-kLine + 0.5f) &
               R(edge(shape::halfPlane({24, 0}, {1, 0}) | shape::halfPlane({104, 0}, {-1, 0}), 1.5f)),
           kInk);
    part(r, R(shape::capsule({64, 28}, {64, 110}, 14, 6)), body, 6);
    r.draw(R(shape::ellipse({64, 48}, {7.5f, 11})),
           paint::linear(at({56, 38}), at({72, 58}), rgb(230, 250, 255), rgb(110, 180, 230)), kInk, 2.5f);
    gloss(r, at({61, 44}), {2.5f, 4}, kTurn, 0.8f);
    // The propeller in front of the nose: a blur with its blade across it.
    r.fill(R(shape::ellipse({64, 16}, {26, 5})), Color{0.85f, 0.9f, 0.95f, 0.5f});
    r.draw(R(shape::capsule({44, 16}, {84, 16}, 3)), kSteel.base, kInk, 2);
    r.draw(shape::circle(at({64, 16}), 5.5f), rgb(236, 60, 56), kInk, 2.5f);
}

void doubleStar(Raster& r) {
    part(r, shape::star({64, 68}, 60, 28, 5).grown(-4).grown(4), kGold, 8);
    const Shape x = shape::capsule({33, 58}, {49, 80}, 4) | shape::capsule({49, 58}, {33, 80}, 4);
    const float a = 40 * std::numbers::pi_v<float> / 180;
    // The point where the curve of the 2 ends: the arc stops at 400 degrees, which is 40 past a
    // full turn, so the hook is at about (80.7, 66.4). The diagonal stroke starts there, and its
    // radius of 4 matches half the arc's width of 8, so the strokes join without a step.
    const V hook = V(73, 60) + V(std::cos(a), std::sin(a)) * 10.0f;
    const Shape two = shape::arc({73, 60}, 10, 185, 400, 8) | shape::capsule(hook, {62, 80}, 4) |
                      shape::capsule({62, 80}, {88, 80}, 4);
    // All strokes go into one glyph call, so the dark edge runs round the finished characters and
    // not across their joins.
    glyph(r, x | two);
}

void timerRing(Raster& r, Color c) {
    r.fill(shape::circle(kMid, 52), withAlpha(c, 0.28f));
    // A radius of 57 and a width of 12 put the ring between 51 and 63, inside the picture's half
    // size of 64. The faint disc reaches 52 and so runs 1 unit under the ring, leaving no gap.
    const Shape ring = shape::ring(kMid, 57, 12);
    r.draw(ring, paint::linear({0, 0}, {128, 128}, mixColor(c, kWhite, 0.35f), c), withAlpha(kInk, 0.85f), 2);
    r.fill(shape::arc(kMid, 58.5f, 200, 250, 3), Color{1, 1, 1, 0.55f});
}

// ---- icons ----

void starShape(Raster& r, bool earned) {
    const Shape s = shape::star({64, 70}, 60, 28, 5).grown(-5).grown(5);
    if (earned) {
        part(r, s, kGold, 8);
        gloss(r, {50, 50}, {8, 4}, -35, 0.8f);
    } else {
        // An unearned star keeps the outline of an earned one, so the two line up when one
        // replaces the other. It is slightly see-through and has a faint inner line in place of
        // the gold shading.
        r.draw(s, paint::linear({0, 10}, {0, 120}, rgb(90, 104, 140, 0.9f), rgb(50, 60, 90, 0.9f)), kInk, kLine);
        r.fill(edge(s.grown(-8), 2), Color{1, 1, 1, 0.18f});
    }
}

void heartIcon(Raster& r) {
    part(r, shape::heart({64, 68}, 54), tone(rgb(240, 40, 70)), 9);
    gloss(r, {40, 42}, {11, 6}, -40, 0.8f);
}

Shape speaker() { return shape::roundRect({30, 64}, {12, 16}, 3) | rounded({{34, 48}, {64, 22}, {64, 106}, {34, 80}}, 2); }

Shape restartArrow() {
    const V c{64, 66};
    const float radius = 38, end = 250 * std::numbers::pi_v<float> / 180;
    // The arrowhead is built at the end of the arc, 250 degrees, from the direction of travel t
    // and the outward direction n. The tip is 20 units ahead; the base is 20 to each side and 2
    // units back, so it overlaps the arc's end. The head follows when the end angle changes, but
    // the arc call repeats the 250 and must change with it.
    const V e = c + V(std::cos(end), std::sin(end)) * radius;
    const V t{-std::sin(end), std::cos(end)}, n{std::cos(end), std::sin(end)};
    return shape::arc(c, radius, -20, 250, 14) |
           rounded({e + t * 20.0f, e + n * 20.0f - t * 2.0f, e - n * 20.0f - t * 2.0f}, 2);
}

// The one arrow drawn by hand. The left and up arrows are this shape turned about the middle
// before it is painted, so their light still comes from above.
Shape arrowRight() { return rounded({{18, 52}, {66, 52}, {66, 26}, {112, 64}, {66, 102}, {66, 76}, {18, 76}}, 3); }

void distanceIcon(Raster& r) {
    r.draw(shape::ellipse({64, 114}, {30, 8}) - shape::ellipse({64, 114}, {14, 3.5f}), Color{1, 1, 1, 0.9f}, kInk, 2.5f);
    const Shape pin = shape::circle({64, 44}, 32).blend(shape::polygon({{40, 62}, {88, 62}, {64, 114}}), 6) -
                      shape::circle({64, 44}, 12);
    part(r, pin, tone(rgb(240, 56, 60)), 8);
    // The pin's hole has radius 12, and this white ring grows to 15.5, so it fills the hole and
    // covers the pin's own dark edge round it.
    r.draw(shape::circle({64, 44}, 12).grown(kLine), kWhite, kInk, kLine);
}

void gift(Raster& r) {
    for (float s : {-1.0f, 1.0f}) {
        const V c{64 + s * 17, 32};
        // The sign mirrors both the loop's place and its tilt. The hole turns about the same
        // centre as the loop, or the two would no longer lie one within the other.
        part(r, shape::ellipse(c, {17, 10}).rotated(s * 28, c) - shape::ellipse(c, {8, 3.5f}).rotated(s * 28, c), kGold, 3,
             false);
    }
    const Tone red = tone(rgb(232, 48, 70));
    const Shape box = shape::roundRect({64, 86}, {42, 30}, 4);
    part(r, box, red, 8);
    part(r, shape::roundRect({64, 54}, {49, 10}, 4), red, 3, false);
    // The ribbon is taller than the box and is clipped inside the box's edge. It is painted after
    // the lid, and the lid's own piece of ribbon then covers the upper end.
    r.fill(box.grown(-kLine + 0.5f) & shape::roundRect({64, 86}, {8, 40}, 0), kGold.base);
    r.fill(box.grown(-kLine + 0.5f) & shape::roundRect({70, 86}, {2, 40}, 0), withAlpha(kGold.dark, 0.8f));
    part(r, shape::roundRect({64, 54}, {9, 10.5f}, 1), kGold, 2, false);
    part(r, shape::circle({64, 42}, 7), kGold, 2, false);
}

void lock(Raster& r) {
    const Shape shackle = shape::arc({64, 50}, 24, 180, 360, 10) | shape::capsule({40, 50}, {40, 70}, 5) |
                          shape::capsule({88, 50}, {88, 70}, 5);
    // The shackle's legs run down to y = 75 while the body starts at 58, so the body, painted
    // second, hides their ends.
    part(r, shackle, kSteel, 3, false);
    part(r, shape::roundRect({64, 88}, {40, 30}, 9), kGold, 8);
    r.fill(shape::circle({64, 82}, 7) | rounded({{60, 84}, {68, 84}, {71, 102}, {57, 102}}, 1), kInk);
}

using Draw = std::function<void(Raster&)>;

const std::map<std::string, Draw>& drawings() {
    // Built on the first call and not changed afterwards; the language makes that first build safe
    // when two threads arrive together. The key is also the name given to the texture, and a key
    // containing "Load" is drawn without a shadow.
    static const std::map<std::string, Draw> table{
        {"bookEffectIco", book},
        {"arbuzEffectIco", watermelon},
        {"bombEffectIco", bomb},
        {"bowEffectIco", bow},
        {"bultEffectIco", bottle},
        {"cakeEffectIco", cake},
        {"cleaverEffectIco", cleaver},
        {"duckEffectIco", duck},
        {"eggEffectIco", egg},
        {"emeraldEffectIco", emerald},
        {"firewoodEffectIco", firewood},
        {"keyEffectIco", key},
        {"kirkaEffectIco", pickaxe},
        {"korzEffectIco", basket},
        {"lifeEffectIco", potato},
        {"malletEffectIco", mallet},
        {"meatEffectIco", meat},
        {"motykaEffectIco", hoe},
        {"pigEffectIco", pig},
        {"rub1EffectIco", ruby},
        {"rub2EffectIco", sapphire},
        {"rub3EffectIco", amethyst},
        {"shovelEffectIco", shovel},
        {"swordEffectIco", sword},
        {"bagGold", bagOfGold},
        {"magnetIco", magnet},
        {"koverIco", jetPack},
        {"botIco", springBoots},
        {"starIco", doubleStar},
        {"planeIco", plane},
        {"mLoad", [](Raster& r) { timerRing(r, rgb(255, 70, 80)); }},
        {"kvLoad", [](Raster& r) { timerRing(r, rgb(255, 150, 40)); }},
        {"bLoad", [](Raster& r) { timerRing(r, rgb(60, 170, 255)); }},
        {"sLoad", [](Raster& r) { timerRing(r, rgb(255, 214, 50)); }},
        {"coin", [](Raster& r) { coinFace(r, kMid, 54); }},
        {"starFull", [](Raster& r) { starShape(r, true); }},
        {"starEmpty", [](Raster& r) { starShape(r, false); }},
        {"heart", heartIcon},
        {"pause",
         [](Raster& r) {
             glyph(r, shape::roundRect({44, 64}, {11, 38}, 5) | shape::roundRect({84, 64}, {11, 38}, 5));
         }},
        {"play",
         [](Raster& r) {
             glyph(r, rounded({{36, 22}, {106, 64}, {36, 106}}, 6));
         }},
        {"home",
         [](Raster& r) {
             glyph(r, (rounded({{64, 14}, {118, 60}, {10, 60}}, 3) | shape::roundRect({64, 84}, {34, 30}, 4)) -
                          shape::roundRect({64, 100}, {10, 18}, 3));
         }},
        {"restart", [](Raster& r) { glyph(r, restartArrow()); }},
        {"soundOn",
         [](Raster& r) {
             glyph(r, speaker() | shape::arc({62, 64}, 22, -45, 45, 8) | shape::arc({62, 64}, 42, -48, 48, 8));
         }},
        {"soundOff",
         [](Raster& r) {
             glyph(r, speaker());
             // A second call gives the red cross its own dark edge, so it stands apart from the
             // speaker.
             glyph(r, shape::capsule({80, 46}, {112, 82}, 5) | shape::capsule({112, 46}, {80, 82}, 5), rgb(255, 90, 90));
         }},
        {"arrowRight", [](Raster& r) { glyph(r, arrowRight()); }},
        {"arrowLeft", [](Raster& r) { glyph(r, arrowRight().rotated(180, kMid)); }},
        {"arrowUp", [](Raster& r) { glyph(r, arrowRight().rotated(-90, kMid)); }},
        {"distance", distanceIcon},
        {"gift", gift},
        {"lock", lock},
    };
    return table;
}

// The pictures made, shared by every caller. The pickup atlas may be drawn ahead on another thread
// (prepareRunContent).
struct Made {
    // Guards both the map and the release flag. Code that reads or changes either one takes it
    // first.
    std::mutex lock;
    std::map<std::string, std::shared_ptr<Texture>> pictures;
    bool release = false;  // their pixels may go once a renderer holds them
};

Made& made() {
    // Created on first use and kept until the program ends, so the pictures stay cached even when
    // no caller holds them.
    static Made m;
    return m;
}

std::shared_ptr<Texture> picture(const std::string& name) {
    Made& m = made();
    // Held through the drawing too, so two threads that ask for the same picture share one texture
    // and the second waits for the first. The price is that a request for a different picture
    // waits as well. The mutex is not recursive: a drawing that called picture would lock up.
    const std::lock_guard hold(m.lock);
    if (auto it = m.pictures.find(name); it != m.pictures.end()) return it->second;
    auto t = draw(name);
    // An unknown name is not stored, so the cache holds no null textures and releaseDrawnPixels
    // can follow every entry without a check.
    if (!t) return t;
    // Set before the texture is handed out, so pictures made after releaseDrawnPixels follow the
    // same rule as those made before it.
    t->releasePixels = m.release;
    m.pictures.emplace(name, t);
    return t;
}

// The life, the bag and the collectibles have their picture among the items; the power-ups among the HUD's.
bool hasItemPicture(const PickupType& row) {
    return row.kind == PickupClass::Life || row.kind == PickupClass::Bag || row.kind == PickupClass::Collectible;
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const std::vector<std::string>& itemFieldNames() {
    // The pictures of the life, the bag of gold and the collectibles, as the pickup table names them.
    static const std::vector<std::string> names = [] {
        // Collected once, in the order of the pickup table. Two rows that share a picture would
        // put its name in twice, which costs only a second cache lookup when the pictures are
        // prepared.
        std::vector<std::string> v;
        for (const PickupType& row : pickupTypes())
            if (hasItemPicture(row)) v.emplace_back(row.picture);
        return v;
    }();
    return names;
}

const std::vector<std::string>& powerUpFieldNames() {
    static const std::vector<std::string> names{"magnetIco", "koverIco", "botIco", "starIco", "planeIco",
                                                "mLoad",     "kvLoad",   "bLoad",  "sLoad"};
    return names;
}

const std::vector<std::string>& iconNames() {
    static const std::vector<std::string> names{"coin",    "starFull", "starEmpty", "heart",    "pause",     "play",
                                                "home",    "restart",  "soundOn",   "soundOff", "arrowLeft", "arrowRight",
                                                "arrowUp", "distance", "gift",      "lock"};
    return names;
}

void releaseDrawnPixels() {
    Made& m = made();
    const std::lock_guard hold(m.lock);
    // The flag covers pictures still to be made and the loop those already made. Both happen under
    // one lock, so a picture being drawn on another thread cannot slip between the two. Nothing
    // here turns the flag off again.
    m.release = true;
    for (auto& [_, t] : m.pictures) t->releasePixels = true;
}

// Makes a new texture on each call and neither reads nor fills the cache, so it takes no lock and
// the release flag does not apply to its result. Callers that want the shared picture go through
// picture. Unknown names give null.
std::shared_ptr<Texture> draw(const std::string& name) {
    const auto& table = drawings();
    const auto it = table.find(name);
    if (it == table.end()) return nullptr;
    Raster r(kSize, kSize);
    it->second(r);
    // A timer ring lies flat in its HUD entry; everything else stands off the screen a little.
    if (name.find("Load") == std::string::npos) finish(r);
    return r.texture(name);
}

std::shared_ptr<Texture> itemPicture(const std::string& fieldName) {
    // The list check limits each lookup to its own group: "coin" can be drawn but is not an item,
    // so it gives null here and is reached through icon.
    return listed(itemFieldNames(), fieldName) ? picture(fieldName) : nullptr;
}

std::shared_ptr<Texture> pictureForTag(const std::string& tag) {
    const PickupType* row = findPickup(tag);
    // An unknown tag stops at the null check before the row is read. Power-ups have a row but give
    // null as well, because their pictures are looked up by HUD name instead.
    return row && hasItemPicture(*row) ? picture(row->picture) : nullptr;
}

bool isDrawn(const std::string& name) { return drawings().count(name) > 0; }

std::vector<std::string> drawingNames() {
    std::vector<std::string> v;
    // The map keeps its keys sorted, so the names come out in the same order on every run.
    for (const auto& [name, _] : drawings()) v.push_back(name);
    return v;
}

std::shared_ptr<Texture> powerUpPicture(const std::string& fieldName) {
    return listed(powerUpFieldNames(), fieldName) ? picture(fieldName) : nullptr;
}

std::shared_ptr<Texture> icon(const std::string& name) { return listed(iconNames(), name) ? picture(name) : nullptr; }

}  // namespace pictures
