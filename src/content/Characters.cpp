/*
 * Draws the playable characters from code: a table of looks is painted into texture atlases, and
 * one jointed body of generated meshes wears whichever atlas is laid on it. The rectangles and
 * swatches tie the two halves together, since the painters fill them and the mesh builders point
 * their faces at them. The joint table gives hierarchy and pivots; the model is built from it
 * parent first, and the extra parts are then hung on its joints, so the model must exist before
 * them. Tables, paths and skins are built on first use and kept in function statics.
 */
#include "content/Characters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using kit::PixelRect;

namespace characters {

namespace {

// ---- the atlas ----
//
//  y 96-128  head: front (the face), right side, left side, back, top
//  y 56-96   torso: front, back, side; upper arm, forearm, hand; plain skin
//  y 16-56   pelvis, thigh, shin, shoe side, shoe top, shoulders, cap crown, long hair
//  y 0-16    colour swatches, 8x8 each

constexpr PixelRect kHeadFront{0, 96, 32, 32}, kHeadRight{32, 96, 16, 32}, kHeadLeft{48, 96, 16, 32};
// Each rectangle is x, y, width, height in atlas pixels. The painters below work in coordinates
// local to a rectangle and have its size written into their numbers (32 by 40 for the torso), so
// resizing one means changing its painter as well as this line. Moving one without resizing it
// needs no change in the painters, but it must not overlap a neighbour.
constexpr PixelRect kHeadBack{64, 96, 32, 32}, kHeadTop{96, 96, 32, 32};
constexpr PixelRect kTorsoFront{0, 56, 32, 40}, kTorsoBack{32, 56, 32, 40}, kTorsoSide{64, 56, 16, 40};
constexpr PixelRect kUpperArm{80, 56, 16, 40}, kForearm{96, 56, 16, 40}, kHand{112, 56, 16, 20}, kSkinPlain{112, 76, 16, 20};
constexpr PixelRect kPelvis{0, 16, 24, 40}, kThigh{24, 16, 16, 40}, kShin{40, 16, 16, 40};
constexpr PixelRect kFootSide{56, 16, 24, 20}, kFootTop{56, 36, 24, 20}, kTorsoTop{80, 36, 16, 20};
constexpr PixelRect kCapTop{96, 16, 32, 20}, kHairStrands{96, 36, 32, 20};

using kit::hex;
using kit::mix;
using kit::scaled;

// These stay the same whatever the Look says; colours that vary between characters come from the
// Look's own fields.
const Color kInk{0.1f, 0.1f, 0.12f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kBlush{0.95f, 0.45f, 0.45f, 1};
const Color kBelt{0.25f, 0.16f, 0.1f, 1};
const Color kMouth{0.55f, 0.14f, 0.16f, 1};

// ---- painting the regions ----

using P = kit::Painter;

// The colour under an open jacket, vest or coat.
Color under(const Look& l) {
    switch (l.top) {
    case Look::Top::Suit: return kWhite;
    case Look::Top::Leather: return hex(0xD8D8D8);
    // The remaining tops keep the colour of the garment beneath in the accent: the cream shirt
    // under Gramps's waistcoat, the blue scrubs under Medic's coat. For Vest and Argyle the
    // sleeves use this colour too, through sleeve().
    default: return l.accent;
    }
}

// Paints in layers, so later strokes cover earlier ones and the order of the blocks matters. Row 0
// is the chin and row 31 the top of the forehead; the features are laid out around the middle at x
// 16, with the eyes at 10 and 22.
void paintFace(P p, const Look& l) {
    const Color hair = l.hair, hairDark = scaled(l.hair, 0.7f);
    p.gradient({0, 0, 32, 32}, scaled(l.skin, 0.9f), l.skin);
    // The undead face is complete in itself and returns early, so mask, moustache and hair style
    // have no effect on this region when the flag is set. The other head painters do not test the
    // flag and still follow the hair style.
    if (l.undead) {
        // Sunken eyes, red pupils, a gaping mouth full of teeth, stitches across a cheek.
        for (float cx : {10.0f, 22.0f}) {
            p.ellipse(cx, 15.5f, 4.6f, 4.8f, scaled(l.skin, 0.6f));
            p.ellipse(cx, 15.5f, 3.2f, 3.3f, hex(0xE8E4B0));
            p.disc(cx, 15.2f, 1.2f, l.eyes);
        }
        p.ellipse(16, 6.5f, 5.5f, 3.2f, hex(0x3A1012));
        // Two rows of teeth that interlock: the upper ones stand on even columns 12 to 20, the
        // lower ones one column to the right, 13 to 21.
        for (int x = 12; x < 21; x += 2) {
            p.fill({x, 8, 1, 2}, hex(0xE8E2C8));
            p.fill({x + 1, 3, 1, 2}, hex(0xE8E2C8));
        }
        p.line(23, 6, 28, 11, scaled(l.skin, 0.55f), 1);
        // Each stitch crosses the scar at a right angle, since the scar climbs to the right and
        // the stitch falls to the right. Stepping 1.6 in both x and y moves the stitches along the
        // scar's own direction, so they stay on it.
        for (int i = 0; i < 3; ++i)
            p.line(23.5f + 1.6f * float(i), 9.5f + 1.6f * float(i), 25.5f + 1.6f * float(i), 7.5f + 1.6f * float(i),
                   scaled(l.skin, 0.5f), 1);
        p.line(6, 20.5f, 13, 19, scaled(l.hair, 0.7f), 1.4f);
        p.line(19, 19, 26, 21, scaled(l.hair, 0.7f), 1.4f);
        p.fill({0, 23, 32, 9}, l.hair);
        // The last triangle starts at x 30 and reaches 34, past the region's right edge at 32, so
        // the fringe counts on the painter cutting strokes at the region.
        for (int x = 0; x < 32; x += 5) p.triangle({float(x), 23}, {float(x) + 4, 23}, {float(x) + 1, 18.5f}, l.hair);
        return;
    }
    // The blush has to be skipped under a mask: its discs reach from row 8.2 to 12.8, and the mask
    // painted at the end leaves rows 11 to 19 open, so the upper part of the cheeks would show in
    // the eye slit.
    if (!l.mask) {
        p.disc(6.5f, 10.5f, 2.3f, mix(l.skin, kBlush, 0.3f));
        p.disc(25.5f, 10.5f, 2.3f, mix(l.skin, kBlush, 0.3f));
    }
    // Eyes: whites, irises, a glint.
    for (float cx : {10.0f, 22.0f}) {
        // Shifts each iris 0.6 towards the nose, to 10.6 and 21.4, so the eyes look at something
        // near rather than straight past it.
        const float ix = cx + (cx < 16 ? 0.6f : -0.6f);
        p.ellipse(cx, 15.5f, 3.3f, 3.7f, hex(0xFAFAFA));
        p.disc(ix, 14.8f, 2.3f, l.eyes);
        p.disc(ix, 14.8f, 1.1f, scaled(l.eyes, 0.45f));
        // The glint is not mirrored: int(10.6) + 1 gives column 11 and int(21.4) + 1 gives 22, so
        // in both eyes it lies to the right of the iris centre, as if lit from one side.
        p.pixel(int(ix) + 1, 16, kWhite);
        // Lashes along the top of the eye.
        p.line(cx - 3.2f, 18.6f, cx + 3.2f, 18.6f, hex(0x2A1A14), 1.0f);
    }
    // A bald character's brows are taken from the skin, because the hair colour may be far too
    // light for them: Gramps's is nearly white.
    const Color brow = l.hairStyle == Look::HairStyle::Bald ? scaled(l.skin, 0.7f) : hairDark;
    if (!l.mask) {
        p.line(7, 20.2f, 13, 20.9f, brow, 1.4f);
        p.line(19, 20.9f, 25, 20.2f, brow, 1.4f);
    }
    // Mouth: an open smile (the lower half of an ellipse with a row of teeth), lower under a moustache.
    const float my = l.moustache ? 7.0f : 8.4f;
    // The smile is made by erasing. With my = 8.4 the ellipse spans rows 5 to 11.8; the skin fill
    // then covers rows 8 to 11 and leaves the lower half, the teeth go on row 7 and the tongue is
    // centred at 6. With a moustache my is 7 and the same steps cut at row 7. The fill must come
    // before the teeth and be as wide as the ellipse, or corners of the mouth would remain.
    if (!l.mask) {
        p.ellipse(16, my, 4.6f, 3.4f, kMouth);
        p.fill({11, int(my), 11, 4}, l.skin);
        p.fill({12, int(my) - 1, 9, 1}, hex(0xFFFFFF));
        p.ellipse(16, my - 2.4f, 2.2f, 0.9f, hex(0xE0707A));  // the tongue
    }
    if (l.moustache) {
        p.ellipse(13.2f, 9.6f, 3.4f, 1.4f, hair);
        p.ellipse(18.8f, 9.6f, 3.4f, 1.4f, hair);
    }
    // Hair below the hair cap's edge (row 23), by style.
    switch (l.hairStyle) {
    case Look::HairStyle::Short:
        p.fill({0, 22, 32, 10}, hair);
        for (int x = 2; x < 30; x += 5) p.triangle({float(x), 22}, {float(x) + 4, 22}, {float(x) + 2, 20.5f}, hair);
        break;
    case Look::HairStyle::Spiky:
        p.fill({0, 23, 32, 9}, hair);
        for (int x = 0; x < 32; x += 6) p.triangle({float(x), 23}, {float(x) + 6, 23}, {float(x) + 2, 19.5f}, hair);
        break;
    case Look::HairStyle::Fringe:
        p.fill({0, 22, 32, 10}, hair);
        p.triangle({3, 22}, {22, 22}, {6, 18.5f}, hair);
        p.triangle({14, 22}, {30, 22}, {28, 19}, hair);
        p.line(22, 31, 19, 22, hairDark, 1);
        break;
    case Look::HairStyle::Long:
        p.fill({0, 22, 32, 10}, hair);
        p.triangle({0, 22}, {15, 22}, {3, 18}, hair);
        p.triangle({17, 22}, {32, 22}, {29, 18}, hair);
        // Locks down both edges of the face, from row 4 up to the hair at row 22. They take the
        // place of the sideburns, which is why the test after this switch leaves Long out.
        p.fill({0, 4, 3, 18}, hair);
        p.fill({29, 4, 3, 18}, hair);
        break;
    case Look::HairStyle::Curly:
        p.fill({0, 23, 32, 9}, hair);
        for (int x = 2; x < 32; x += 4) p.disc(float(x), 22.5f, 2.2f, hair);
        break;
    case Look::HairStyle::Slick:
        p.fill({0, 23, 32, 9}, hair);
        p.line(4, 23, 12, 22.4f, hair, 1.2f);
        break;
    case Look::HairStyle::Bald: break;
    }
    if (l.hairStyle != Look::HairStyle::Bald && l.hairStyle != Look::HairStyle::Long && !l.mask) {
        p.fill({0, 14, 1, 10}, hair);  // sideburns
        p.fill({31, 14, 1, 10}, hair);
    }
    if (l.mask) {
        // A cloth over the head and face with a slit for the eyes.
        p.fill({0, 0, 32, 11}, l.hair);
        p.fill({0, 20, 32, 12}, l.hair);
        p.fill({0, 10, 32, 1}, scaled(l.hair, 1.3f));
        p.fill({0, 20, 32, 1}, scaled(l.hair, 1.3f));
        p.fill({0, 23, 32, 2}, l.accent);  // headband
    }
}

// One side of the head, seen from that side: the face edge is on the right of the rectangle for the
// right side (+X) and on its left for the left side.
void paintHeadSide(P p, const Look& l, bool right) {
    // Lets both sides share one set of numbers. The front column f = 15 lands on x 15 for the
    // right side and on x 0 for the left. The column helper paints one pixel column at a time, so
    // mirroring needs no correction for width.
    auto fx = [&](int f) { return right ? f : 15 - f; };  // f counts from the back (0) to the front (15)
    auto column = [&](int f, int y0, int h, Color c) { p.fill({fx(f), y0, 1, h}, c); };
    p.gradient({0, 0, 16, 32}, scaled(l.skin, 0.88f), l.skin);
    // The half pixel puts the centre in the middle of its column, which keeps the two sides true
    // mirrors: 8.5 on the right and 7.5 on the left, adding up to the region's width of 16.
    p.ellipse(float(fx(8)) + 0.5f, 15, 2.5f, 3.5f, scaled(l.skin, 0.85f));
    const Color hair = l.hair;
    if (l.mask) {
        p.fill({0, 0, 16, 32}, hair);
        for (int f = 11; f < 16; ++f) column(f, 11, 9, l.skin);
        p.fill({0, 23, 16, 2}, l.accent);
        if (right) p.fill({0, 18, 3, 7}, l.accent);  // the headband's knot trails at the back
        return;
    }
    switch (l.hairStyle) {
    case Look::HairStyle::Bald:
        // A ring of hair on rows 9 to 18 from the back up to column 10. paintHeadBack fills the
        // same rows for a bald head, so the ring runs on round the corner.
        for (int f = 0; f < 11; ++f) column(f, 9, 10, hair);
        break;
    case Look::HairStyle::Long:
        p.fill({0, 4, 16, 28}, hair);
        // Hair is laid over nearly the whole side first, then the four front columns are turned
        // back to skin up to row 21, which leaves the hairline at row 22 as on the face.
        for (int f = 12; f < 16; ++f) column(f, 0, 22, l.skin);
        break;
    default:
        p.fill({0, 22, 16, 10}, hair);
        // The hairline climbs towards the ear. Integer division makes the lowest row 7, 7, 8, 8,
        // 9, 9, 10 for f = 0 to 6, and the height of 16 carries each column up into the fill that
        // starts at row 22.
        for (int f = 0; f < 7; ++f) column(f, 7 + f / 2, 16, hair);
        for (int f = 11; f < 14; ++f) column(f, 14, 9, hair);
        break;
    }
    p.speckle({0, 0, 16, 32}, 0.03f, right ? 3 : 4);
}

void paintHeadBack(P p, const Look& l) {
    p.fill({0, 0, 32, 32}, l.skin);
    if (l.mask) {
        p.fill({0, 0, 32, 32}, l.hair);
        p.fill({0, 23, 32, 2}, l.accent);
        p.fill({13, 12, 6, 12}, l.accent);  // the knot's tails
        return;
    }
    if (l.hairStyle == Look::HairStyle::Bald) {
        p.fill({0, 9, 32, 10}, l.hair);
    } else {
        // For the shorter styles the fill starts at row 9 yet keeps a height of 32, so it runs to
        // row 41 and relies on being cut at the region's top, row 32.
        p.fill({0, l.hairStyle == Look::HairStyle::Long ? 0 : 9, 32, 32}, l.hair);
        p.ellipse(16, 9, 11, 3, l.hair);  // the hairline dips at the nape
        for (int x = 3; x < 32; x += 5) p.line(float(x), 10, float(x) + 1, 30, scaled(l.hair, 0.82f), 1);
    }
}

void paintHeadTop(P p, const Look& l) {
    const bool bald = l.hairStyle == Look::HairStyle::Bald;
    p.fill({0, 0, 32, 32}, bald ? l.skin : l.hair);
    if (l.mask) {
        p.fill({0, 0, 32, 32}, l.hair);
        return;
    }
    if (bald) {
        p.disc(12, 18, 5, scaled(l.skin, 1.08f));
        return;
    }
    // Strands from the crown, and a parting for the tidy styles.
    for (int i = 0; i < 12; ++i) {
        // 0.5236 radians is 30 degrees, so the twelve strokes go once round the crown at (16, 18).
        const float a = float(i) * 0.5236f;
        p.line(16, 18, 16 + std::cos(a) * 15, 18 + std::sin(a) * 15, scaled(l.hair, 0.84f), 1);
    }
    if (l.hairStyle == Look::HairStyle::Short || l.hairStyle == Look::HairStyle::Slick)
        p.line(11, 0, 11, 24, scaled(l.hair, 0.7f), 1);
    if (l.hairStyle == Look::HairStyle::Curly) {
        // Alternate rows are shifted by half the spacing: the row at y 3 starts at x 3, the row at
        // y 9 at x 6, the row at y 15 at x 3 again.
        for (int y = 3; y < 32; y += 6)
            for (int x = 3 + (y / 6 % 2) * 3; x < 32; x += 6) p.disc(float(x), float(y), 2, scaled(l.hair, 1.2f));
    }
}

void paintEmblem(P p, const Look& l) {
    // On a striped top the accent is already one of the stripe colours and an emblem in it would
    // be lost among them, so white is used instead.
    const Color c = l.top == Look::Top::Stripes ? kWhite : l.accent;
    switch (l.emblem) {
    case Look::Emblem::None: break;
    case Look::Emblem::Band:
        p.fill({0, 17, 32, 6}, c);
        p.fill({0, 16, 32, 1}, scaled(l.shirt, 0.8f));
        break;
    case Look::Emblem::Star: p.star(16, 21, 7, c); break;
    case Look::Emblem::Bolt:
        p.triangle({19, 31}, {11, 19}, {17, 20}, c);
        p.triangle({15, 22}, {21, 22}, {12, 9}, c);
        break;
    case Look::Emblem::Heart:
        p.disc(12.6f, 24, 3.8f, c);
        p.disc(19.4f, 24, 3.8f, c);
        p.triangle({8.9f, 23.2f}, {23.1f, 23.2f}, {16, 14}, c);
        break;
    case Look::Emblem::Badge: p.star(23, 26, 4, hex(0xF2C230)); break;
    }
}

// A V opening down the chest from the collar, showing `inner`.
void paintOpening(P p, Color inner, Color edge, float bottom) {
    // The larger triangle goes down first and the smaller one over it, which leaves the edge
    // colour as a lapel along both sides. A smaller `bottom` opens the garment deeper: the suit
    // passes 12, the argyle vest 24. Row 40 is the collar.
    p.triangle({9, 40}, {23, 40}, {16, bottom}, edge);
    p.triangle({10.5f, 40}, {21.5f, 40}, {16, bottom + 1.5f}, inner);
}

// Row 0 is the waist and row 40 the collar. The cloth goes on first, then the details of the top,
// then the hem and the emblem, so an emblem lies over stripes and openings. The torn hem of the
// rags is cut after all of these.
void paintTorsoFront(P p, const Look& l) {
    const Color shirt = l.shirt, dark = scaled(l.shirt, 0.8f);
    p.gradient({0, 0, 32, 40}, scaled(shirt, 0.9f), shirt);
    switch (l.top) {
    case Look::Top::Tee:
        // Both ellipses are centred on the region's upper edge, so their lower halves form the
        // neckline. The accent one is 1.5 wider on each side than the skin one, and what remains
        // between them is the collar.
        p.ellipse(16, 40, 6.5f, 5.5f, l.accent);
        p.ellipse(16, 40, 5, 4.2f, l.skin);
        break;
    case Look::Top::Hoodie:
        p.fill({6, 4, 20, 10}, scaled(shirt, 0.86f));
        p.fill({6, 13, 20, 1}, scaled(shirt, 0.72f));
        p.ellipse(16, 40, 9, 6.5f, scaled(l.accent, 1));
        p.ellipse(16, 40, 5, 4.2f, l.skin);
        p.line(13, 34, 12.5f, 25, kWhite, 1.2f);
        p.line(19, 34, 19.5f, 25, kWhite, 1.2f);
        break;
    case Look::Top::Stripes:
        p.stripesH({0, 2, 32, 32}, 5, shirt, l.accent);
        p.ellipse(16, 40, 5, 4.2f, l.skin);
        break;
    case Look::Top::Jersey:
        p.stripesV({0, 0, 32, 40}, 4, shirt, l.accent);
        p.triangle({10, 40}, {22, 40}, {16, 31}, kInk);
        p.triangle({11.5f, 40}, {20.5f, 40}, {16, 33}, l.skin);
        // The chest carries two digits or none; a number below 10 appears on the back alone, where
        // paintTorsoBack has a centred form for it.
        if (l.number >= 10) {
            p.digit(20, 22, l.number / 10 % 10, 1, kInk);
            p.digit(24, 22, l.number % 10, 1, kInk);
        }
        break;
    case Look::Top::Tracksuit:
        p.fill({15, 0, 2, 36}, l.accent);
        p.fill({14, 31, 4, 4}, hex(0xC8C8C8));  // the zip's pull
        p.fill({0, 36, 32, 4}, l.accent);
        p.ellipse(16, 40, 5, 4.2f, l.skin);
        break;
    case Look::Top::Vest:
        p.speckle({0, 0, 32, 40}, 0.1f, 11);
        for (int x = 2; x < 32; x += 6) p.fill({x, 0, 1, 40}, scaled(shirt, 0.85f));
        for (int y = 3; y < 40; y += 6) p.fill({0, y, 32, 1}, scaled(shirt, 0.85f));
        paintOpening(p, under(l), scaled(shirt, 0.7f), 20);
        for (int y = 4; y < 18; y += 5) p.disc(16, float(y), 1, kInk);
        break;
    case Look::Top::Argyle:
        // Each diamond is two triangles sharing the edge at y + 5, 8 wide and 10 high. Odd rows
        // start at x 8 rather than 0 and columns are 16 apart, so the diamonds of one row stand
        // over the gaps of the next.
        for (int y = 0; y < 40; y += 10)
            for (int x = (y / 10 % 2) * 8; x < 40; x += 16) {
                p.triangle({float(x), float(y) + 5}, {float(x) + 8, float(y) + 5}, {float(x) + 4, float(y)},
                           scaled(shirt, 1.25f));
                p.triangle({float(x), float(y) + 5}, {float(x) + 8, float(y) + 5}, {float(x) + 4, float(y) + 10},
                           scaled(shirt, 1.25f));
            }
        // The lines climb one pixel per column. Starting as far left as -40 is what fills the
        // upper left of the chest: the line from k = -8 enters the region at row 8.
        for (int k = -40; k < 40; k += 8) p.line(float(k), 0, float(k) + 40, 40, scaled(l.accent, 0.9f), 1);
        paintOpening(p, under(l), scaled(shirt, 0.7f), 24);
        break;
    case Look::Top::Suit:
        paintOpening(p, kWhite, scaled(shirt, 1.6f), 12);
        p.triangle({14.5f, 37}, {17.5f, 37}, {16, 14}, l.accent);  // the tie
        p.fill({15, 36, 2, 3}, scaled(l.accent, 0.8f));
        p.disc(16, 8, 1, scaled(shirt, 1.8f));
        break;
    case Look::Top::Jacket:
        p.fill({0, 8, 32, 4}, l.accent);
        p.fill({0, 9, 32, 1}, hex(0xE8E8E8));
        p.fill({0, 22, 32, 4}, l.accent);
        p.fill({0, 23, 32, 1}, hex(0xE8E8E8));
        p.fill({15, 0, 2, 37}, scaled(shirt, 0.6f));
        p.fill({0, 35, 32, 5}, dark);
        break;
    case Look::Top::Leather:
        paintOpening(p, under(l), scaled(shirt, 1.5f), 18);
        p.line(21, 0, 13, 34, hex(0xC8C8C8), 1.2f);
        for (int x = 3; x < 30; x += 4) p.pixel(x, 37, hex(0xD0D0D0));
        p.speckle({0, 0, 32, 40}, 0.06f, 15);
        break;
    case Look::Top::Ninja:
        p.line(4, 40, 26, 0, scaled(shirt, 1.5f), 1.3f);
        p.line(28, 40, 8, 8, scaled(shirt, 1.4f), 1.3f);
        // The neck of this top is filled with the hair colour, not skin, since that is what the
        // mask uses for its cloth.
        p.ellipse(16, 40, 5, 4.2f, l.hair);
        break;
    case Look::Top::Coat:
        paintOpening(p, under(l), scaled(shirt, 0.8f), 16);
        p.line(10, 40, 16, 16, scaled(shirt, 0.78f), 1);
        p.line(22, 40, 16, 16, scaled(shirt, 0.78f), 1);
        p.fill({20, 22, 6, 6}, scaled(shirt, 0.9f));
        p.fill({21, 27, 1, 5}, hex(0x2E5BD8));  // a pen in the breast pocket
        for (int y = 3; y < 15; y += 5) p.disc(16, float(y), 0.9f, scaled(shirt, 0.6f));
        break;
    case Look::Top::Rags:
        p.speckle({0, 0, 32, 40}, 0.12f, 21);
        p.ellipse(16, 40, 5.5f, 4.5f, l.skin);
        // A hole is a dark ellipse with a smaller skin one on top; the rim left between them reads
        // as the frayed edge.
        p.ellipse(9, 24, 3.2f, 2.4f, scaled(l.shirt, 0.5f));
        p.ellipse(9, 24, 2.4f, 1.6f, l.skin);
        p.ellipse(23, 12, 2.6f, 3.2f, scaled(l.shirt, 0.5f));
        p.ellipse(23, 12, 1.8f, 2.4f, l.skin);
        p.ellipse(20, 30, 4, 2.5f, scaled(l.shirt, 0.65f));  // a stain
        p.line(5, 34, 12, 28, scaled(l.shirt, 0.5f), 1);
        break;
    }
    if (l.top != Look::Top::Jersey && l.top != Look::Top::Rags) p.fill({0, 0, 32, 2}, scaled(shirt, 0.78f));  // hem
    paintEmblem(p, l);
    // Runs after the emblem so that the teeth cut through whatever is there. The heights come from
    // (x * 7) % 5 rather than from chance, so the skin is the same on each run: x = 0, 3, 6, 9, 12
    // give 2, 3, 4, 5, 6 rows, and then the series repeats.
    if (l.top == Look::Top::Rags) {
        // A torn hem: the belly shows through in jagged teeth.
        for (int x = 0; x < 32; x += 3)
            p.triangle({float(x), 0}, {float(x) + 3, 0}, {float(x) + 1.5f, float(2 + (x * 7) % 5)}, l.skin);
    }
}

void paintTorsoBack(P p, const Look& l) {
    const Color shirt = l.shirt;
    p.gradient({0, 0, 32, 40}, scaled(shirt, 0.9f), shirt);
    switch (l.top) {
    case Look::Top::Stripes: p.stripesH({0, 2, 32, 32}, 5, shirt, l.accent); break;
    case Look::Top::Jersey: p.stripesV({0, 0, 32, 40}, 4, shirt, l.accent); break;
    case Look::Top::Hoodie: p.ellipse(16, 38, 10, 7, scaled(shirt, 0.82f)); break;
    case Look::Top::Tracksuit:
        p.fill({0, 36, 32, 4}, l.accent);
        p.fill({4, 24, 24, 2}, l.accent);
        break;
    case Look::Top::Jacket:
        p.fill({0, 8, 32, 4}, l.accent);
        p.fill({0, 9, 32, 1}, hex(0xE8E8E8));
        p.fill({0, 22, 32, 4}, l.accent);
        p.fill({0, 23, 32, 1}, hex(0xE8E8E8));
        break;
    case Look::Top::Vest:
        p.speckle({0, 0, 32, 40}, 0.1f, 12);
        p.fill({6, 16, 20, 3}, scaled(shirt, 0.75f));  // the strap across the back
        p.fill({14, 16, 4, 3}, hex(0xC9A227));
        break;
    case Look::Top::Leather:
        for (int x = 4; x < 30; x += 4) p.pixel(x, 36, hex(0xD0D0D0));
        p.star(16, 20, 6, scaled(shirt, 1.8f));
        p.speckle({0, 0, 32, 40}, 0.06f, 16);
        break;
    case Look::Top::Ninja: p.line(4, 0, 28, 40, scaled(shirt, 1.5f), 1.3f); break;
    case Look::Top::Suit: p.fill({15, 0, 2, 10}, scaled(shirt, 0.6f)); break;
    case Look::Top::Rags:
        p.speckle({0, 0, 32, 40}, 0.12f, 22);
        p.ellipse(12, 16, 4, 3, scaled(l.shirt, 0.5f));
        p.ellipse(12, 16, 3, 2, l.skin);
        break;
    default: break;
    }
    // A negative number means no print. A single digit is centred at x 12; two digits stand at 6
    // and 17. Just the last two digits count, so 123 would print as 23.
    if (l.number >= 0) {
        const int tens = l.number / 10 % 10, ones = l.number % 10;
        const Color ink = l.top == Look::Top::Jersey ? kInk : kWhite;
        if (l.number >= 10) {
            p.digit(6, 12, tens, 3, ink);
            p.digit(17, 12, ones, 3, ink);
        } else {
            p.digit(12, 12, ones, 3, ink);
        }
    }
    p.fill({0, 0, 32, 2}, scaled(shirt, 0.78f));
}

void paintTorsoSide(P p, const Look& l) {
    const Color shirt = l.shirt;
    p.gradient({0, 0, 16, 40}, scaled(shirt, 0.88f), shirt);
    switch (l.top) {
    case Look::Top::Stripes: p.stripesH({0, 2, 16, 32}, 5, shirt, l.accent); break;
    case Look::Top::Jersey: p.stripesV({0, 0, 16, 40}, 4, l.accent, shirt); break;
    case Look::Top::Tracksuit:
        p.fill({0, 36, 16, 4}, l.accent);
        p.fill({7, 0, 2, 40}, kWhite);
        break;
    case Look::Top::Jacket:
        p.fill({0, 8, 16, 4}, l.accent);
        p.fill({0, 22, 16, 4}, l.accent);
        break;
    case Look::Top::Rags: p.speckle({0, 0, 16, 40}, 0.12f, 23); break;
    default: break;
    }
    // Uses rows 17 to 22 and the same colour choice as the Band in paintEmblem, so the band
    // carries on from the chest round the sides. Move both together.
    if (l.emblem == Look::Emblem::Band) p.fill({0, 17, 16, 6}, l.top == Look::Top::Stripes ? kWhite : l.accent);
    p.fill({0, 0, 16, 2}, scaled(shirt, 0.78f));
}

// Some tops bring long sleeves by themselves; for Tee, Stripes, Jersey, Vest, Argyle and Rags the
// Look's own flag decides, as Gramps and Ranger set it. The upper arm and forearm painters both
// ask here, which keeps a sleeve from stopping at the elbow on one and going on at the other.
bool longSleeves(const Look& l) {
    return l.longSleeves || l.top == Look::Top::Tracksuit || l.top == Look::Top::Suit || l.top == Look::Top::Jacket ||
           l.top == Look::Top::Leather || l.top == Look::Top::Ninja || l.top == Look::Top::Coat ||
           l.top == Look::Top::Hoodie;
}

// The sleeve colour: a vest leaves the shirt's sleeves showing.
Color sleeve(const Look& l) { return l.top == Look::Top::Vest || l.top == Look::Top::Argyle ? under(l) : l.shirt; }

// Row 40 is the shoulder and row 0 the elbow. The sleeve is painted over the full length first; a
// short one then gets skin over the lower 22 rows and a hem on top of the join. The stripes and
// the jersey's trim start at row 24, just above that hem.
void paintUpperArm(P p, const Look& l) {
    const Color s = sleeve(l);
    p.gradient({0, 0, 16, 40}, scaled(s, 0.88f), s);
    if (!longSleeves(l)) {
        p.gradient({0, 0, 16, 22}, scaled(l.skin, 0.9f), l.skin);
        p.fill({0, 22, 16, 2}, l.top == Look::Top::Rags ? scaled(s, 0.7f) : scaled(s, 0.78f));
        if (l.top == Look::Top::Rags)
            for (int x = 0; x < 16; x += 3) p.triangle({float(x), 23}, {float(x) + 3, 23}, {float(x) + 1.5f, 19}, s);
    }
    switch (l.top) {
    case Look::Top::Stripes: p.stripesH({0, 24, 16, 16}, 5, s, l.accent); break;
    case Look::Top::Tracksuit: p.fill({7, 0, 2, 40}, kWhite); break;
    case Look::Top::Jacket: p.fill({0, 14, 16, 4}, l.accent); break;
    case Look::Top::Jersey: p.fill({0, 24, 16, 3}, l.accent); break;
    default: break;
    }
}

void paintForearm(P p, const Look& l) {
    const Color s = sleeve(l);
    if (longSleeves(l)) {
        p.gradient({0, 0, 16, 40}, scaled(s, 0.88f), s);
        // The cuff at the wrist: the suit shows white shirt here, the other long sleeves a darker
        // shade of themselves.
        p.fill({0, 0, 16, 5}, l.top == Look::Top::Suit ? kWhite : scaled(s, 0.78f));
        if (l.top == Look::Top::Tracksuit) p.fill({7, 0, 2, 40}, kWhite);
        if (l.top == Look::Top::Jacket) p.fill({0, 20, 16, 4}, l.accent);
    } else {
        p.gradient({0, 0, 16, 40}, scaled(l.skin, 0.9f), l.skin);
    }
}

void paintPelvis(P p, const Look& l) {
    p.gradient({0, 0, 24, 40}, scaled(l.trousers, 0.85f), l.trousers);
    // Returns before the belt is painted, as the garment hangs over it. The coat covers the region
    // from row 0, the leather jacket from row 26. In the latter case the fill's height of 40 runs
    // to row 66, so it has to be cut at the region's edge: the torso's rectangles lie right above
    // in the atlas and are already painted by then.
    if (l.top == Look::Top::Coat || l.top == Look::Top::Leather) {
        // The coat's skirt or the jacket's hem comes over the hips.
        p.fill({0, l.top == Look::Top::Coat ? 0 : 26, 24, 40}, l.shirt);
        p.fill({11, 0, 2, 40}, scaled(l.shirt, 0.75f));
        return;
    }
    const Color belt = l.top == Look::Top::Ninja ? l.accent : (l.top == Look::Top::Suit ? kInk : kBelt);
    p.fill({0, 30, 24, 8}, belt);
    p.fill({0, 38, 24, 2}, scaled(l.shirt, 0.8f));  // the shirt's hem over the belt
    // The loops cover rows 29 to 38, one row beyond the belt at each end, so they must be painted
    // after it.
    if (l.top != Look::Top::Ninja)
        for (int x = 2; x < 24; x += 7) p.fill({x, 29, 2, 10}, scaled(l.trousers, 0.75f));
    if (l.top == Look::Top::Rags) p.speckle({0, 0, 24, 30}, 0.12f, 31);
}

void paintThigh(P p, const Look& l) {
    p.gradient({0, 0, 16, 40}, scaled(l.trousers, 0.85f), l.trousers);
    // Row 0 is the knee, so shorts leave the lowest 14 rows bare. paintShin tests the same flag
    // and turns the whole shin to skin before adding the sock, which keeps the leg continuous
    // across the joint.
    if (l.shorts) {
        p.gradient({0, 0, 16, 14}, scaled(l.skin, 0.9f), l.skin);
        p.fill({0, 14, 16, 2}, scaled(l.trousers, 0.7f));
    }
    if (l.top == Look::Top::Leather || l.top == Look::Top::Rags) {
        // Ripped at the knee.
        p.ellipse(8, 4, 4, 3, hex(0xE8E8E8));
        p.ellipse(8, 4, 3, 2, l.skin);
    }
    if (l.top == Look::Top::Rags) p.speckle({0, 0, 16, 40}, 0.12f, 32);
    if (l.top == Look::Top::Jacket) p.fill({0, 8, 16, 3}, l.accent);
}

void paintShin(P p, const Look& l) {
    p.gradient({0, 0, 16, 40}, scaled(l.trousers, 0.8f), l.trousers);
    if (l.shorts) {
        p.gradient({0, 0, 16, 40}, scaled(l.skin, 0.9f), l.skin);
        p.fill({0, 0, 16, 18}, l.socks);
        p.fill({0, 14, 16, 2}, scaled(l.socks, 0.75f));
    } else {
        p.fill({0, 0, 16, 3}, scaled(l.trousers, 0.7f));  // turn-ups
    }
    if (l.top == Look::Top::Jacket) p.fill({0, 10, 16, 3}, l.accent);
    if (l.top == Look::Top::Rags) {
        // The teeth are 4, 5, 6 and 4 rows high for x = 0, 4, 8 and 12, a fixed pattern like that
        // of the torn shirt.
        for (int x = 0; x < 16; x += 4)
            p.triangle({float(x), 0}, {float(x) + 4, 0}, {float(x) + 2, float(4 + x % 3)}, l.skin);
        p.speckle({0, 0, 16, 40}, 0.12f, 33);
    }
}

void paintShoeSide(P p, const Look& l) {
    p.gradient({0, 0, 24, 20}, scaled(l.shoes, 0.85f), l.shoes);
    p.fill({0, 0, 24, 5}, l.soles);
    p.fill({0, 5, 24, 1}, scaled(l.soles, 0.8f));
    p.line(6, 8, 18, 13, mix(l.shoes, l.accent, 0.7f), 1.6f);  // a flash along the side
    p.fill({0, 17, 24, 3}, scaled(l.shoes, 0.7f));             // the collar round the ankle
}

void paintShoeTop(P p, const Look& l) {
    p.fill({0, 0, 24, 20}, l.shoes);
    p.fill({0, 0, 24, 5}, scaled(l.shoes, 1.1f));   // the toe cap
    p.fill({8, 7, 8, 11}, scaled(l.shoes, 0.85f));  // the tongue
    for (int y = 8; y < 18; y += 3) p.fill({7, y, 10, 1}, l.soles);
}

void paintSwatches(P p, const Look& l) {
    // The order has to follow the Swatch enum, because the loop uses one index both for the colour
    // and for the place. A colour inserted in the middle without the matching enum entry would
    // shift those after it, and hair or soles would take a neighbour's colour.
    const Color colours[kSwatchCount] = {
        kWhite, l.skin, scaled(l.skin, 0.85f), l.hair,        l.shirt,       l.trousers,    l.soles, l.capBrim, l.frame,
        l.lens, l.wood, scaled(l.wood, 0.7f),  hex(0xD8DEE6), hex(0x5A3418), hex(0xF0B429),
    };
    for (int i = 0; i < kSwatchCount; ++i) {
        const PixelRect r = swatch(Swatch(i));
        p.fill(r, colours[i]);
    }
}

// Takes the painter of the whole atlas, unlike the body painters, and picks its own two regions.
// They are painted for each character, whether or not the Look has a cap or long hair, so the
// extra parts find their picture in any skin.
void paintExtras(P p, const Look& l) {
    // The cap's crown: six panels meeting at a button.
    P cap = p.in(kCapTop);
    cap.fill({0, 0, 32, 20}, l.cap);
    cap.speckle({0, 0, 32, 20}, 0.08f, 41);
    for (int x = 0; x < 32; x += 4) cap.fill({x, 0, 1, 20}, scaled(l.cap, 0.85f));
    cap.fill({0, 0, 32, 2}, scaled(l.cap, 0.75f));
    // Long hair: strands over the hair colour.
    P hair = p.in(kHairStrands);
    hair.gradient({0, 0, 32, 20}, scaled(l.hair, 0.85f), l.hair);
    for (int x = 1; x < 32; x += 3) hair.line(float(x), 0, float(x) + 0.5f, 20, scaled(l.hair, x % 2 ? 0.78f : 1.15f), 1);
}

}  // namespace

// ---- joints ----

const std::array<JointDef, kJointCount>& runnerJoints() {
    // The rows stand in the order of the JointId enum, and a parent must come before its children:
    // jointPaths and buildRunnerModel both go through the table once and read the parent's
    // finished entry. Each offset is measured from the parent's pivot, not from the ground. The
    // names become object names and path segments, so renaming a joint changes what joint() looks
    // up.
    static const std::array<JointDef, kJointCount> joints = {{
        {"Hips", -1, {0, 0.89f, 0}},
        {"Torso", Hips, {0, 0.08f, 0}},
        {"Head", Torso, {0, 0.42f, 0}},
        {"ArmL", Torso, {-0.275f, 0.37f, 0}},
        {"ForearmL", ArmL, {0, -0.27f, 0}},
        {"HandL", ForearmL, {0, -0.24f, 0}},
        {"ArmR", Torso, {0.275f, 0.37f, 0}},
        {"ForearmR", ArmR, {0, -0.27f, 0}},
        {"HandR", ForearmR, {0, -0.24f, 0}},
        {"LegL", Hips, {-0.105f, -0.05f, 0}},
        {"ShinL", LegL, {0, -0.38f, 0}},
        {"FootL", ShinL, {0, -0.36f, 0}},
        {"LegR", Hips, {0.105f, -0.05f, 0}},
        {"ShinR", LegR, {0, -0.38f, 0}},
        {"FootR", ShinR, {0, -0.36f, 0}},
    }};
    return joints;
}

const std::array<std::string, kJointCount>& jointPaths() {
    static const std::array<std::string, kJointCount> paths = [] {
        std::array<std::string, kJointCount> p;
        const auto& j = runnerJoints();
        // One pass is enough because the parent's path is already complete. HandL, for instance,
        // becomes "Hips/Torso/ArmL/ForearmL/HandL". The model's root is not part of the path, so
        // searches start from the root.
        for (int i = 0; i < kJointCount; ++i)
            p[size_t(i)] = j[size_t(i)].parent < 0 ? j[size_t(i)].name
                                                   : p[size_t(j[size_t(i)].parent)] + "/" + j[size_t(i)].name;
        return p;
    }();
    return paths;
}

std::array<Vector3, kJointCount> jointPivots(const FigureStyle& style) {
    std::array<Vector3, kJointCount> at;
    for (int i = 0; i < kJointCount; ++i) at[size_t(i)] = runnerJoints()[size_t(i)].at;
    // Moves just the elbows and wrists; the shoulders stay on the torso. figureMeshes stretches
    // the arm meshes by the same factor, so they still meet: at a scale of 1.2 the elbow moves
    // from -0.27 to -0.324, and the upper arm's lower end goes there too.
    for (int i : {ForearmL, HandL, ForearmR, HandR}) at[size_t(i)] *= style.armScale;
    return at;
}

// ---- skins ----

kit::PixelRect swatch(Swatch s) { return {(int(s) % 16) * 8, (int(s) / 16) * 8, 8, 8}; }

// The one list behind looks, offers and skins. All three are made by walking it in order, so the
// same index means the same character in each of them; inserting a character in the middle shifts
// the later ones everywhere.
const std::vector<Character>& characterTable() {
    using H = Look::HairStyle;
    using T = Look::Top;
    using E = Look::Emblem;
    static const std::vector<Character> table = [] {
        std::vector<Character> v;
        // One variable is reused for all characters, but each `l = {...}` replaces the whole Look,
        // so fields not named go back to their defaults and nothing carries over, such as the
        // striker's shorts to the ninja. Set the further fields after that assignment and before
        // push_back, which stores a copy.
        Look l{};
        // 1: the starter: a red tee with a white band, jeans, white trainers.
        l = {"Dash", hex(0xF1C27D), hex(0x5A3A22), H::Short, T::Tee, hex(0xE8412C), hex(0xFFFFFF), E::Band};
        l.trousers = hex(0x2F5DA8);
        l.shoes = hex(0xF4F4F4);
        l.soles = hex(0xE8412C);
        v.push_back({l, {}});
        // 2: a blue tracksuit, blond spikes.
        l = {"Bolt", hex(0xF5CBA7), hex(0xF0C850), H::Spiky, T::Tracksuit, hex(0x1E6FD9), hex(0xFFFFFF)};
        l.trousers = hex(0x1A5CB8);
        l.shoes = hex(0x23252B);
        l.soles = hex(0xFFFFFF);
        v.push_back({l, {.price = 10000}});
        // 3: a green tee with a yellow star, khaki shorts.
        l = {"Leaf", hex(0x8D5524), hex(0x1E1A18), H::Curly, T::Tee, hex(0x3DBB4F), hex(0xFFD23F), E::Star};
        l.trousers = hex(0xC8A96B);
        l.shorts = true;
        l.socks = hex(0xFFFFFF);
        l.shoes = hex(0xFF8C1A);
        v.push_back({l, {.price = 25000}});
        // 4: a yellow hoodie, ginger fringe.
        l = {"Sunny", hex(0xFFD9B3), hex(0xD2691E), H::Fringe, T::Hoodie, hex(0xFFC927), hex(0xF0A81C)};
        l.trousers = hex(0x2A2A33);
        l.shoes = hex(0xD7263D);
        l.eyes = hex(0x3B6E3B);
        v.push_back({l, {.price = 35000}});
        // 5: a purple tee with a lime bolt, pink spikes.
        l = {"Punk", hex(0xF1C27D), hex(0xFF5FA8), H::Spiky, T::Tee, hex(0x7B3FC4), hex(0xB6F23A), E::Bolt};
        l.trousers = hex(0x6B6F7A);
        l.shoes = hex(0x1F1F24);
        v.push_back({l, {.price = 50000}});
        // 6: the striker: red and white stripes, number 10, red socks.
        l = {"Striker", hex(0xC68642), hex(0x1B1B1B), H::Short, T::Jersey, hex(0xD7262E), hex(0xFFFFFF)};
        l.number = 10;
        l.trousers = hex(0x1B1B22);
        l.shorts = true;
        l.socks = hex(0xD7262E);
        l.shoes = hex(0x9BE22D);
        l.soles = hex(0x1B1B22);
        v.push_back({l, {.price = 70000}});
        // 7: the ninja: black cloth, red sash and headband.
        l = {"Shadow", hex(0xE0AC69), hex(0x23242C), H::Short, T::Ninja, hex(0x2B2D38), hex(0xD62828)};
        // With a mask the hair colour serves as the cloth over the head, so it is chosen close to
        // the black of the shirt.
        l.mask = true;
        l.trousers = hex(0x2B2D38);
        l.shoes = hex(0x1A1B22);
        l.soles = hex(0x3A3C48);
        v.push_back({l, {.price = 90000}});
        // 8: grandpa: a tweed waistcoat, white moustache; wears the flat cap and the cane.
        l = {"Gramps", hex(0xF0C8A8), hex(0xEDEDED), H::Bald, T::Vest, hex(0x8A5A32), hex(0xF5F2E8)};
        l.longSleeves = true;
        l.moustache = true;
        l.trousers = hex(0x5E6168);
        l.shoes = hex(0x5A3418);
        l.soles = hex(0x2A1A10);
        l.cap = hex(0x7E6A52);
        l.capBrim = hex(0x66543F);
        l.wood = hex(0x6B4226);
        l.eyes = hex(0x3A5A8C);
        v.push_back({l, {.price = 100000, .kruk = true, .cap = true}});
        // 9: the brain: an argyle vest, round glasses.
        l = {"Brainy", hex(0xFFE0BD), hex(0x6B3E1E), H::Curly, T::Argyle, hex(0x2A9D8F), hex(0xFFF3B0)};
        l.trousers = hex(0xD9C49A);
        l.shoes = hex(0xC0392B);
        l.frame = hex(0x1E1E24);
        l.lens = hex(0xBFE6FF);
        v.push_back({l, {.price = 115000, .spectacles = true}});
        // 10: the firefighter: orange coat with reflective bands.
        l = {"Blaze", hex(0xE0AC69), hex(0x2B1B12), H::Short, T::Jacket, hex(0xE2491B), hex(0xF7E43A)};
        l.trousers = hex(0x34343A);
        l.shoes = hex(0x1C1C1C);
        l.soles = hex(0xF7E43A);
        v.push_back({l, {.price = 125000}});
        // 11: the medic: a white coat over blue scrubs.
        l = {"Medic", hex(0xF3D0B5), hex(0x8C3B22), H::Fringe, T::Coat, hex(0xF2F6F8), hex(0x5FB4D9)};
        l.trousers = hex(0x5FB4D9);
        l.shoes = hex(0xF4F4F4);
        l.soles = hex(0x5FB4D9);
        v.push_back({l, {.price = 135000}});
        // 12: the ranger: a denim shirt with a gold star, brown trousers.
        l = {"Ranger", hex(0xD9A066), hex(0x4A2E1A), H::Short, T::Tee, hex(0x4F7FB5), hex(0x3C6592), E::Badge};
        l.longSleeves = true;
        l.trousers = hex(0x7B4A2A);
        l.shoes = hex(0x5A3418);
        l.soles = hex(0x2A1A10);
        v.push_back({l, {.price = 150000}});
        // 13: pink tee with a heart, long blonde hair.
        l = {"Rosie", hex(0xFFE0D0), hex(0xF6D365), H::Long, T::Tee, hex(0xFF7AB8), hex(0xFFFFFF), E::Heart};
        l.trousers = hex(0x9AD1F5);
        l.shoes = hex(0xFFFFFF);
        l.soles = hex(0xFF7AB8);
        l.frame = hex(0xFF4F9A);
        l.lens = hex(0x7A2E55);
        l.eyes = hex(0x2E6DB4);
        v.push_back({l, {.price = 199000, .hair = true, .plainSpectaclesInMenu = true}});
        // 14: the agent: black suit, red tie, dark glasses.
        l = {"Agent", hex(0xE8B98A), hex(0x141414), H::Slick, T::Suit, hex(0x1C1F26), hex(0xC0392B)};
        l.trousers = hex(0x1C1F26);
        l.shoes = hex(0x0E0E10);
        l.soles = hex(0x2A2A2E);
        l.frame = hex(0x0E0E10);
        l.lens = hex(0x15171C);
        v.push_back({l, {.price = 199000, .plainSpectaclesInMenu = true}});
        // 15: the rocker: leather jacket, ripped jeans, long red hair.
        l = {"Rocker", hex(0xF0C8A0), hex(0xC62D2D), H::Long, T::Leather, hex(0x2B2B2B), hex(0xD8D8D8)};
        l.trousers = hex(0x3A5A8C);
        l.shoes = hex(0x151515);
        l.soles = hex(0x454545);
        l.frame = hex(0xC62D2D);
        l.lens = hex(0x1E1E22);
        v.push_back({l, {.price = 199000, .hair = true, .plainSpectaclesInMenu = true}});
        return v;
    }();
    return table;
}

const std::vector<Look>& characterLooks() {
    static const std::vector<Look> looks = [] {
        std::vector<Look> v;
        for (const Character& c : characterTable()) v.push_back(c.look);
        return v;
    }();
    return looks;
}

// Returns a fresh copy on each call, unlike characterLooks, so a caller may change its list
// without touching the table.
std::vector<CharacterOffer> characterOffers() {
    std::vector<CharacterOffer> v;
    for (const Character& c : characterTable()) v.push_back(c.offer);
    return v;
}

// The texture starts out filled with the skin colour, so pixels that no painter reaches still look
// like skin. Each body painter gets a view of its own rectangle; paintExtras and paintSwatches get
// the whole atlas because they place their pictures themselves.
std::shared_ptr<Texture> paintSkin(const Look& l, const std::string& name) {
    auto tex = Texture::make(name, kSkinSize, kSkinSize, l.skin);
    P p(*tex);
    paintFace(p.in(kHeadFront), l);
    paintHeadSide(p.in(kHeadRight), l, true);
    paintHeadSide(p.in(kHeadLeft), l, false);
    paintHeadBack(p.in(kHeadBack), l);
    paintHeadTop(p.in(kHeadTop), l);
    paintTorsoFront(p.in(kTorsoFront), l);
    paintTorsoBack(p.in(kTorsoBack), l);
    paintTorsoSide(p.in(kTorsoSide), l);
    p.in(kTorsoTop).fillAll(l.shirt);
    paintUpperArm(p.in(kUpperArm), l);
    paintForearm(p.in(kForearm), l);
    p.in(kHand).gradient({0, 0, 16, 20}, scaled(l.skin, 0.88f), l.skin);
    p.in(kSkinPlain).fillAll(l.skin);
    paintPelvis(p.in(kPelvis), l);
    paintThigh(p.in(kThigh), l);
    paintShin(p.in(kShin), l);
    paintShoeSide(p.in(kFootSide), l);
    paintShoeTop(p.in(kFootTop), l);
    paintExtras(p, l);
    paintSwatches(p, l);
    tex->releasePixels = true;  // painted once: only the GPU needs it after
    return tex;
}

// Paints the full set on the first call and names the textures from "skin1", in table order. Later
// calls copy the list but share the same textures, so a change to one of them shows wherever it is
// used.
std::vector<std::shared_ptr<Texture>> characterSkins() {
    static const std::vector<std::shared_ptr<Texture>> skins = [] {
        std::vector<std::shared_ptr<Texture>> v;
        int k = 1;
        for (const Look& l : characterLooks()) v.push_back(paintSkin(l, "skin" + std::to_string(k++)));
        return v;
    }();
    return skins;
}

// ---- the body ----

namespace {

using kit::at;
using kit::BoxUV;
using kit::ellipse;
using kit::Ring;
using kit::roundedRect;

// Points the whole mesh at one flat swatch. Such parts need no picture of their own and still
// change colour with the character, because the swatch is repainted in each skin.
Mesh swatched(Mesh m, Swatch s) {
    kit::mapSwatch(m, swatch(s), kSkinSize);
    return m;
}
// The faces are listed front, back, left, right, top, bottom, as the head's call shows.
Mesh boxed(Mesh m, const BoxUV& faces) {
    kit::mapBox(m, faces, kSkinSize);
    return m;
}

// A limb hanging down from its joint: round rings at the given heights and radii.
Mesh limb(std::initializer_list<std::pair<float, float>> rings, Vector2 offset = {0, 0}) {
    // Heights are relative to the joint. The limbs begin a little above it, to overlap the part
    // they hang from, and end where the next joint sits: the upper arm's last ring is at -0.27,
    // the forearm's pivot.
    std::vector<Ring> r;
    for (auto [y, radius] : rings) r.push_back(ellipse(y, radius, radius, 8, offset));
    return kit::loft(r);
}

// A strip of torn cloth hanging at a place.
Mesh flap(Vector3 place, float tilt, Swatch s) {
    return kit::placed(swatched(kit::block({0.05f, 0.07f, 0.012f}), s), at(place, {tilt, 0, tilt * 0.7f}));
}

// The origin is the Head joint at the neck. This shape is the same for all characters: hair styles
// differ in the painted regions, and the cap, the nose and the ears take their colours from
// swatches. The ears sit at 0.185 from the middle, just outside the skull's half width of 0.18.
Mesh headMesh() {
    Mesh head;
    kit::add(head, boxed(kit::loft({roundedRect(0.04f, 0.145f, 0.13f, 0.05f, {0, 0.01f}),
                                    roundedRect(0.09f, 0.168f, 0.162f, 0.06f), roundedRect(0.3f, 0.18f, 0.17f, 0.07f),
                                    roundedRect(0.37f, 0.165f, 0.155f, 0.065f), roundedRect(0.41f, 0.11f, 0.1f, 0.045f)}),
                         {kHeadFront, kHeadBack, kHeadLeft, kHeadRight, kHeadTop, kSkinPlain}));
    // The hair cap: a little fuller than the skull, down to the brow in front and the nape behind.
    kit::add(head,
             swatched(kit::loft({roundedRect(0.31f, 0.188f, 0.178f, 0.075f, {0, -0.004f}),
                                 roundedRect(0.37f, 0.182f, 0.172f, 0.07f), roundedRect(0.435f, 0.115f, 0.105f, 0.05f)}),
                      HairColour));
    kit::add(head, swatched(kit::block({0.34f, 0.2f, 0.05f}, 0.02f), HairColour), at({0, 0.25f, -0.155f}, {-8, 0, 0}));
    kit::add(head, swatched(kit::cylinder(0.058f, 0.058f, 0.08f, 8), SkinTone), at({0, -0.03f, -0.01f}));
    kit::add(head, swatched(kit::block({0.045f, 0.055f, 0.045f}, 0.012f), SkinShade), at({0, 0.16f, 0.172f}, {-10, 0, 0}));
    for (float s : {-1.0f, 1.0f})
        kit::add(head, swatched(kit::ellipsoid({0.025f, 0.05f, 0.035f}, 6, 4), SkinTone), at({s * 0.185f, 0.2f, 0.0f}));
    return head;
}

// The lowest ring lies 0.02 under the Torso joint, which is 0.06 above the hips, while the pelvis
// reaches up to 0.1. That overlap of 0.04 hides the seam when the body bends at the waist.
Mesh torsoMesh(const FigureStyle& style) {
    Mesh torso = boxed(kit::loft({roundedRect(-0.02f, 0.16f, 0.105f, 0.045f), roundedRect(0.12f, 0.17f, 0.115f, 0.05f),
                                  roundedRect(0.28f, 0.21f, 0.128f, 0.06f), roundedRect(0.39f, 0.215f, 0.125f, 0.06f),
                                  roundedRect(0.45f, 0.13f, 0.09f, 0.04f)}),
                       {kTorsoFront, kTorsoBack, kTorsoSide, kTorsoSide, kTorsoTop, kPelvis});
    if (style.ragged)
        for (int i = 0; i < 5; ++i) {
            // Five flaps 0.065 apart, from -0.13 to 0.13, in front and behind. The tilt changes
            // sign from one to the next so the edge looks torn, not pleated.
            const float x = -0.13f + 0.065f * float(i);
            kit::add(torso, flap({x, -0.05f, 0.11f}, float(i % 2 ? 12 : -8), ShirtColour));
            kit::add(torso, flap({x, -0.05f, -0.11f}, float(i % 2 ? -10 : 9), ShirtColour));
        }
    return torso;
}

Mesh pelvisMesh() {
    return boxed(kit::loft({roundedRect(-0.12f, 0.15f, 0.1f, 0.04f), roundedRect(-0.02f, 0.17f, 0.115f, 0.05f),
                            roundedRect(0.1f, 0.165f, 0.11f, 0.05f)}),
                 BoxUV::all(kPelvis));
}

// `side` is the x direction from the hand to the body: 1 for the left hand, whose arm hangs at
// negative x, and -1 for the right. It turns the thumb inwards and tilts it to match.
Mesh handMesh(float side) {
    Mesh hand = boxed(kit::block({0.085f, 0.11f, 0.1f}, 0.025f), BoxUV::all(kHand));
    hand = kit::placed(hand, at({0, -0.06f, 0.005f}));
    // The thumb, on the side towards the body and a little forward.
    kit::add(hand, swatched(kit::block({0.03f, 0.055f, 0.035f}, 0.01f), SkinTone),
             at({side * 0.045f, -0.04f, 0.03f}, {0, 0, side * 15}));
    return hand;
}

// The sole is 0.1 below the ankle, which is where the ground lies: 0.89 for the hips less 0.05,
// 0.38 and 0.36 down the leg leaves 0.1. A change to a leg offset or to this ring must be balanced
// in the hips' height, or the feet float or sink.
Mesh footMesh() {
    return boxed(kit::loft({roundedRect(-0.1f, 0.068f, 0.13f, 0.04f, {0, 0.05f}),
                            roundedRect(-0.05f, 0.07f, 0.135f, 0.045f, {0, 0.055f}),
                            roundedRect(-0.01f, 0.062f, 0.09f, 0.035f, {0, 0.025f}),
                            roundedRect(0.035f, 0.052f, 0.06f, 0.025f)}),
                 {kFootSide, kFootSide, kFootSide, kFootSide, kFootTop, swatch(SoleColour)});
}

}  // namespace

// Chunky, readable proportions: limbs thicker than life and a big head.
constexpr float kArmGirth = 1.3f, kLegGirth = 1.18f, kHeadScale = 1.08f, kChestWidth = 1.1f;

// Gives one mesh per joint, each with its origin at the joint so that turning the joint bends the
// body there. Scaling is baked into the vertices rather than set on the objects, so child joints
// and extra parts do not inherit it. With an armScale other than 1, the pivots have to come from
// jointPivots with the same style.
std::array<std::shared_ptr<Mesh>, kJointCount> figureMeshes(const FigureStyle& style) {
    std::array<std::shared_ptr<Mesh>, kJointCount> m;
    const float a = style.armScale;
    const glm::mat4 stretch = glm::scale(glm::mat4(1), Vector3(kArmGirth, a, kArmGirth));
    const glm::mat4 legGirth = glm::scale(glm::mat4(1), Vector3(kLegGirth, 1, kLegGirth));
    // Hips and torso share one widening, so their outlines still agree at the waist.
    m[Hips] = kit::share(kit::placed(pelvisMesh(), glm::scale(glm::mat4(1), Vector3(kChestWidth, 1, 1.05f))), "Hips");
    m[Torso] = kit::share(kit::placed(torsoMesh(style), glm::scale(glm::mat4(1), Vector3(kChestWidth, 1, 1.05f))), "Torso");
    m[Head] = kit::share(kit::placed(headMesh(), glm::scale(glm::mat4(1), Vector3(kHeadScale))), "Head");
    Mesh upper = boxed(limb({{0.065f, 0.035f}, {0.03f, 0.062f}, {-0.04f, 0.068f}, {-0.27f, 0.052f}}),
                       {kUpperArm, kUpperArm, kUpperArm, kUpperArm, swatch(ShirtColour), kUpperArm});
    Mesh fore = boxed(limb({{0.02f, 0.05f}, {-0.12f, 0.053f}, {-0.24f, 0.042f}}), BoxUV::all(kForearm));
    if (style.ragged) kit::add(upper, flap({0.05f, -0.1f, 0}, 20, ShirtColour));
    m[ArmL] = kit::share(kit::placed(upper, stretch), "ArmL");
    // Scaling x by -1 mirrors the left arm. Anything off centre is mirrored with it: the ragged
    // flap at x 0.05 faces the body on both sides.
    m[ArmR] = kit::share(kit::placed(upper, glm::scale(stretch, Vector3(-1, 1, 1))), "ArmR");
    m[ForearmL] = kit::share(kit::placed(fore, stretch), "ForearmL");
    m[ForearmR] = kit::share(kit::placed(fore, glm::scale(stretch, Vector3(-1, 1, 1))), "ForearmR");
    // The hands grow by a fixed factor and leave armScale out, so longer arms do not end in
    // stretched hands.
    const glm::mat4 fist = glm::scale(glm::mat4(1), Vector3(1.2f));
    m[HandL] = kit::share(kit::placed(handMesh(1), fist), "HandL");
    m[HandR] = kit::share(kit::placed(handMesh(-1), fist), "HandR");
    Mesh thigh = boxed(limb({{0.04f, 0.08f}, {-0.05f, 0.09f}, {-0.38f, 0.064f}}), BoxUV::all(kThigh));
    Mesh shin = boxed(limb({{0.01f, 0.065f}, {-0.12f, 0.067f}, {-0.36f, 0.05f}}), BoxUV::all(kShin));
    if (style.ragged) kit::add(shin, flap({0.05f, -0.3f, 0.05f}, -15, TrousersColour));
    m[LegL] = kit::share(kit::placed(thigh, legGirth), "LegL");
    m[LegR] = kit::share(kit::placed(thigh, glm::scale(legGirth, Vector3(-1, 1, 1))), "LegR");
    m[ShinL] = kit::share(kit::placed(shin, legGirth), "ShinL");
    m[ShinR] = kit::share(kit::placed(shin, glm::scale(legGirth, Vector3(-1, 1, 1))), "ShinR");
    Mesh foot = kit::placed(footMesh(), glm::scale(glm::mat4(1), Vector3(1.15f, 1, 1.1f)));
    m[FootL] = kit::share(foot, "FootL");
    m[FootR] = kit::share(kit::placed(foot, glm::scale(glm::mat4(1), Vector3(-1, 1, 1))), "FootR");
    return m;
}

// Builds the default figure under a new root, with the first character's skin on it. The joints
// share the texture, but each gets its own material, so a new skin has to be laid on all of them.
GameObject& buildRunnerModel(Scene& scene, GameObject& parent) {
    GameObject& root = scene.create(kRunnerRoot, &parent);
    const auto meshes = figureMeshes();
    const auto skin = characterSkins().front();
    std::array<GameObject*, kJointCount> made{};
    for (int i = 0; i < kJointCount; ++i) {
        const JointDef& j = runnerJoints()[size_t(i)];
        // Safe to dereference because the table lists parents first, so the parent's slot is
        // already filled here.
        GameObject& up = j.parent < 0 ? root : *made[size_t(j.parent)];
        auto material = kit::lit();
        material->mainTexture = skin;
        made[size_t(i)] = &kit::meshChild(scene, up, j.name, j.at, meshes[size_t(i)], std::move(material));
    }
    return root;
}

GameObject* joint(GameObject& model, JointId id) {
    // Gives null for an id outside the table. `model` has to be the object that holds Hips, the
    // one buildRunnerModel returns, since the path starts there.
    if (id < 0 || id >= kJointCount) return nullptr;
    return model.find(jointPaths()[size_t(id)]);
}

// ---- extra parts ----

namespace {

// A hidden part on a joint, drawn with the model's first skin until the shop lays another.
GameObject& extra(Scene& scene, GameObject& model, JointId on, const char* name, Vector3 place, Mesh mesh) {
    // If the joint is not found, the part hangs on the model itself, so callers always get an
    // object back.
    GameObject* parent = joint(model, on);
    if (!parent) parent = &model;
    // figureMeshes enlarges the head by kHeadScale in its vertices, which children do not inherit,
    // so both the mesh and its place are scaled here. The cap's height of 0.32 becomes 0.3456 and
    // keeps its fit on the skull.
    if (on == Head) {
        // Made for the plain head: grow with it.
        mesh = kit::placed(mesh, glm::scale(glm::mat4(1), Vector3(kHeadScale)));
        place *= kHeadScale;
    }
    auto material = kit::lit();
    material->mainTexture = characterSkins().front();
    GameObject& part = kit::meshChild(scene, *parent, name, place, kit::share(std::move(mesh), name), std::move(material));
    part.setActive(false);
    return part;
}

}  // namespace

GameObject& buildKruk(Scene& scene, GameObject& model, const char* name) {
    // A walking cane: the shaft runs down from the fist, the crook curls over it.
    Mesh cane;
    kit::add(cane, swatched(kit::cylinder(0.02f, 0.016f, 0.78f, 6), Wood), at({0, -0.8f, 0}));
    std::vector<Vector3> crook;
    std::vector<float> radii;
    // Nine points along a half circle of radius 0.08: y starts at -0.02, peaks at 0.06 when i is 4
    // and returns to -0.02, while z goes from 0 to 0.16. The last radius is smaller, so the crook
    // tapers at its end.
    for (int i = 0; i <= 8; ++i) {
        const float a = glm::pi<float>() * float(i) / 8;
        crook.emplace_back(0, -0.02f + std::sin(a) * 0.08f, 0.08f - std::cos(a) * 0.08f);
        radii.push_back(i == 8 ? 0.014f : 0.02f);
    }
    kit::add(cane, swatched(kit::tube(crook, radii, 6), Wood), at({0, 0, -0.08f}));
    kit::add(cane, swatched(kit::cylinder(0.024f, 0.024f, 0.04f, 6), WoodDark), at({0, -0.82f, 0}));
    return extra(scene, model, HandR, name, {0, -0.06f, 0.02f}, std::move(cane));
}

GameObject& buildCap(Scene& scene, GameObject& model, const char* name) {
    Mesh cap;
    // The lowest ring's half width of 0.196 is a little more than the 0.188 of the head's hair
    // cap, so the hair does not poke through at the rim.
    kit::add(cap, boxed(kit::loft({roundedRect(0.0f, 0.196f, 0.186f, 0.08f), roundedRect(0.06f, 0.2f, 0.19f, 0.08f),
                                   roundedRect(0.11f, 0.15f, 0.15f, 0.06f)}),
                        BoxUV::all(kCapTop)));
    // The peak, sloping down over the brow.
    kit::add(cap,
             swatched(kit::loft({roundedRect(0, 0.15f, 0.07f, 0.05f), roundedRect(0.02f, 0.15f, 0.07f, 0.05f)}), CapBrim),
             at({0, 0.01f, 0.2f}, {12, 0, 0}));
    kit::add(cap, swatched(kit::ball(0.02f, 6, 3), CapBrim), at({0, 0.115f, 0}));
    return extra(scene, model, Head, name, {0, 0.32f, 0.0f}, std::move(cap));
}

GameObject& buildSpectacles(Scene& scene, GameObject& model, const char* name) {
    Mesh glasses;
    for (float s : {-1.0f, 1.0f}) {
        kit::add(glasses, swatched(kit::block({0.11f, 0.085f, 0.02f}, 0.02f), Frame), at({s * 0.075f, 0, 0}));
        // The frame is a solid block with no hole in it, so the lens has to stand out in front:
        // its face lies at 0.008 + 0.006 = 0.014, the frame's at 0.01. With less offset the lens
        // would vanish inside.
        kit::add(glasses, swatched(kit::block({0.085f, 0.06f, 0.012f}, 0.015f), Lens), at({s * 0.075f, 0, 0.008f}));
        kit::add(glasses, swatched(kit::block({0.014f, 0.014f, 0.2f}), Frame), at({s * 0.19f, 0.02f, -0.1f}));
    }
    kit::add(glasses, swatched(kit::block({0.05f, 0.016f, 0.016f}), Frame), at({0, 0.02f, 0}));
    return extra(scene, model, Head, name, {0, 0.225f, 0.185f}, std::move(glasses));
}

GameObject& buildHair(Scene& scene, GameObject& model, const char* name) {
    // Long hair: a fuller crown, locks over the ears and a fall down the back to the shoulders.
    Mesh hair;
    const BoxUV strands = BoxUV::all(kHairStrands);
    kit::add(hair, boxed(kit::loft({roundedRect(0.29f, 0.2f, 0.19f, 0.08f, {0, -0.01f}),
                                    roundedRect(0.38f, 0.195f, 0.185f, 0.08f), roundedRect(0.455f, 0.12f, 0.11f, 0.05f)}),
                         strands));
    // The fall tapers from the crown to a narrow end at -0.16, below the neck joint. It is part of
    // the Head's child, so it swings stiffly with the head and does not follow the shoulders.
    kit::add(hair,
             boxed(kit::loft({kit::ellipse(-0.16f, 0.1f, 0.035f, 8), kit::ellipse(-0.02f, 0.16f, 0.055f, 8),
                              kit::ellipse(0.16f, 0.19f, 0.07f, 8), kit::ellipse(0.36f, 0.185f, 0.07f, 8)}),
                   strands),
             at({0, 0, -0.15f}, {-3, 0, 0}));
    for (float s : {-1.0f, 1.0f})
        kit::add(hair,
                 boxed(kit::loft({kit::ellipse(0.02f, 0.03f, 0.05f, 6), kit::ellipse(0.33f, 0.035f, 0.09f, 6)}), strands),
                 at({s * 0.185f, 0, -0.05f}));
    return extra(scene, model, Head, name, {0, 0, 0}, std::move(hair));
}

GameObject& buildSword(Scene& scene, GameObject& model, const char* name) {
    // Slung across the back, the hilt over the right shoulder.
    Mesh sword;
    kit::add(sword, swatched(kit::loft({ellipse(-0.36f, 0.002f, 0.002f, 4), roundedRect(-0.28f, 0.028f, 0.007f, 0.004f),
                                        roundedRect(0.32f, 0.03f, 0.008f, 0.004f)}),
                             Blade));
    kit::add(sword, swatched(kit::block({0.2f, 0.035f, 0.045f}, 0.01f), Guard), at({0, 0.33f, 0}));
    kit::add(sword, swatched(kit::cylinder(0.02f, 0.018f, 0.14f, 6), Hilt), at({0, 0.345f, 0}));
    kit::add(sword, swatched(kit::ball(0.03f, 6, 4), Guard), at({0, 0.5f, 0}));
    // The strap across the chest's back.
    kit::add(sword, swatched(kit::block({0.05f, 0.5f, 0.015f}), WoodDark), at({0, 0.02f, 0.025f}, {0, 0, 0}));
    GameObject& part = extra(scene, model, Torso, name, {0, 0.22f, -0.15f}, std::move(sword));
    // The sword is modelled upright along y and turned here as a whole, which brings the hilt
    // towards positive x, the right arm's side. The strap belongs to the same mesh and so runs
    // along the same slant. The place at z -0.15 keeps it behind the back, which is at most about
    // 0.134 deep.
    part.setLocalEulerAngles({0, 0, -38});
    return part;
}

// The parts are returned in the order of the struct's fields, so the two must change together. All
// of them start hidden, and the model's joints must already be there.
RunnerExtras buildRunnerExtras(Scene& scene, GameObject& model) {
    return {&buildKruk(scene, model), &buildCap(scene, model), &buildSpectacles(scene, model), &buildHair(scene, model),
            &buildSword(scene, model)};
}

// The same builders as for the run, but with names of their own and without hair and sword, so the
// two sets can be told apart by name.
MenuExtras buildMenuExtras(Scene& scene, GameObject& model) {
    return {&buildKruk(scene, model, "krukMenu"), &buildCap(scene, model, "capMenu"),
            &buildSpectacles(scene, model, "spectMenu")};
}

}  // namespace characters
