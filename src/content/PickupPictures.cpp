#include "content/PickupPictures.h"

#include "pickups/itemAbsorb.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

namespace {

constexpr int kSize = 64;

Color rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// Paints smooth-edged shapes over a transparent square, in pixel units with y up.
struct Painter {
    std::shared_ptr<Texture> texture;

    explicit Painter(const std::string& name) : texture(Texture::make(name, kSize, kSize, {0, 0, 0, 0})) {}

    // Covers each pixel by the share of its 3 x 3 sample points inside the shape.
    void fill(Color c, const std::function<bool(float, float)>& inside) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) hits += inside(x + (sx + 0.5f) / 3, y + (sy + 0.5f) / 3) ? 1 : 0;
                if (hits) over(x, y, c, c.a * float(hits) / 9);
            }
    }
    void over(int x, int y, Color c, float a) {
        const Color d = texture->getPixel(x, y);
        const float outA = a + d.a * (1 - a);
        auto mix = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
        texture->setPixel(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA});
    }

    void disc(float cx, float cy, float r, Color c) { ellipse(cx, cy, r, r, c); }
    void ellipse(float cx, float cy, float rx, float ry, Color c) {
        fill(c, [=](float x, float y) {
            const float u = (x - cx) / rx, v = (y - cy) / ry;
            return u * u + v * v <= 1;
        });
    }
    void ring(float cx, float cy, float r0, float r1, Color c) {
        fill(c, [=](float x, float y) {
            const float d = std::hypot(x - cx, y - cy);
            return d >= r0 && d <= r1;
        });
    }
    void box(float x0, float y0, float x1, float y1, Color c) {
        fill(c, [=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; });
    }
    // A thick stroke from (x0, y0) to (x1, y1) with round ends.
    void bar(float x0, float y0, float x1, float y1, float halfWidth, Color c) {
        fill(c, [=](float x, float y) {
            const float dx = x1 - x0, dy = y1 - y0;
            const float len2 = dx * dx + dy * dy;
            const float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0;
            return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= halfWidth;
        });
    }
    void polygon(std::initializer_list<Vector2> points, Color c) { polygon(std::vector<Vector2>(points), c); }
    void polygon(std::vector<Vector2> p, Color c) {
        fill(c, [p = std::move(p)](float x, float y) {
            bool in = false;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                    in = !in;
            return in;
        });
    }
    // A five-pointed star with inner radius r0 and outer radius r1.
    void star(float cx, float cy, float r0, float r1, Color c) {
        std::vector<Vector2> p;
        for (int i = 0; i < 10; ++i) {
            const float a = 3.14159265f / 2 + float(i) * 3.14159265f / 5;
            const float r = i % 2 ? r0 : r1;
            p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        polygon(std::move(p), c);
    }
    // Clears a rectangle back to transparent (to cut shapes such as a half ring).
    void erase(int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) texture->setPixel(x, y, {0, 0, 0, 0});
    }
};

const Color kDark = rgb(40, 30, 25);
const Color kWood = rgb(150, 95, 50);
const Color kSteel = rgb(190, 200, 210);
const Color kGold = rgb(245, 200, 50);

// A cut gem in a colour, with a lighter top facet.
void gem(Painter& p, Color body, Color light, int sides) {
    if (sides == 4) {
        p.polygon({{32, 6}, {56, 34}, {32, 58}, {8, 34}}, body);
        p.polygon({{32, 58}, {44, 44}, {20, 44}}, light);
    } else if (sides == 6) {
        p.polygon({{18, 10}, {46, 10}, {58, 32}, {46, 54}, {18, 54}, {6, 32}}, body);
        p.polygon({{18, 54}, {46, 54}, {40, 42}, {24, 42}}, light);
    } else {
        p.polygon({{32, 6}, {58, 40}, {46, 54}, {18, 54}, {6, 40}}, body);
        p.polygon({{18, 54}, {46, 54}, {38, 42}, {26, 42}}, light);
    }
}

using Draw = void (*)(Painter&);

const std::map<std::string, Draw>& drawings() {
    static const std::map<std::string, Draw> table{
        {"Sword", [](Painter& p) {
             p.bar(20, 20, 52, 52, 4.5f, kSteel);
             p.bar(10, 28, 28, 10, 3.5f, kGold);
             p.bar(10, 10, 19, 19, 3.5f, kWood);
         }},
        {"Pig", [](Painter& p) {
             p.polygon({{12, 50}, {18, 62}, {26, 52}}, rgb(230, 120, 150));
             p.polygon({{52, 50}, {46, 62}, {38, 52}}, rgb(230, 120, 150));
             p.disc(32, 32, 24, rgb(250, 160, 185));
             p.ellipse(32, 26, 11, 8, rgb(225, 110, 140));
             p.disc(28, 26, 2.5f, kDark);
             p.disc(36, 26, 2.5f, kDark);
             p.disc(23, 40, 3, kDark);
             p.disc(41, 40, 3, kDark);
         }},
        {"Korz", [](Painter& p) {
             p.ring(32, 36, 16, 20, rgb(170, 110, 55));
             p.polygon({{8, 36}, {56, 36}, {48, 8}, {16, 8}}, rgb(200, 140, 70));
             for (float y : {15.0f, 24.0f, 32.0f}) p.box(12, y, 52, y + 2, rgb(150, 95, 45));
         }},
        {"Emerald", [](Painter& p) { gem(p, rgb(30, 170, 90), rgb(140, 240, 170), 6); }},
        {"Book", [](Painter& p) {
             p.box(12, 8, 54, 58, rgb(40, 80, 170));
             p.box(16, 8, 54, 13, rgb(245, 240, 225));
             p.box(12, 8, 17, 58, rgb(25, 50, 120));
             p.box(26, 34, 46, 44, kGold);
         }},
        {"Bomb", [](Painter& p) {
             p.disc(30, 28, 20, rgb(35, 35, 45));
             p.disc(23, 35, 5, rgb(110, 110, 130));
             p.bar(42, 44, 50, 54, 2.5f, kWood);
             p.star(52, 56, 3, 7, rgb(255, 150, 30));
         }},
        {"Bow", [](Painter& p) {
             p.ring(14, 32, 24, 29, kWood);
             p.erase(0, 0, 14, 64);
             p.bar(16, 6, 16, 58, 1.2f, rgb(240, 240, 240));
             p.bar(16, 32, 54, 32, 2, kSteel);
             p.polygon({{60, 32}, {52, 38}, {52, 26}}, kSteel);
         }},
        {"Butl", [](Painter& p) {
             p.box(20, 6, 44, 38, rgb(40, 140, 70));
             p.ellipse(32, 38, 12, 6, rgb(40, 140, 70));
             p.box(27, 38, 37, 54, rgb(40, 140, 70));
             p.box(26, 52, 38, 58, kWood);
             p.box(23, 14, 41, 28, rgb(240, 230, 200));
         }},
        {"Cake", [](Painter& p) {
             p.box(10, 8, 54, 26, rgb(160, 100, 60));
             p.box(10, 26, 54, 30, rgb(255, 240, 240));
             p.box(14, 30, 50, 44, rgb(250, 170, 200));
             p.box(14, 44, 50, 47, rgb(255, 240, 240));
             p.disc(32, 52, 5, rgb(220, 30, 40));
         }},
        {"Cleaver", [](Painter& p) {
             p.box(10, 26, 42, 54, kSteel);
             p.disc(36, 47, 3, rgb(90, 95, 105));
             p.bar(42, 32, 58, 26, 4, kWood);
         }},
        {"Duck", [](Painter& p) {
             p.ellipse(28, 22, 20, 14, rgb(250, 215, 40));
             p.disc(42, 42, 11, rgb(250, 215, 40));
             p.polygon({{50, 44}, {62, 40}, {50, 36}}, rgb(250, 130, 20));
             p.disc(44, 46, 2.5f, kDark);
         }},
        {"Egg", [](Painter& p) {
             p.ellipse(32, 30, 17, 23, rgb(250, 240, 210));
             p.ellipse(26, 38, 4, 6, rgb(255, 255, 245));
         }},
        {"Firewood", [](Painter& p) {
             p.bar(12, 14, 52, 38, 8, kWood);
             p.bar(12, 38, 52, 14, 8, rgb(125, 80, 40));
             p.disc(52, 14, 7, rgb(230, 190, 130));
             p.disc(52, 38, 7, rgb(230, 190, 130));
         }},
        {"Key", [](Painter& p) {
             p.ring(18, 44, 7, 13, kGold);
             p.bar(26, 36, 54, 8, 4, kGold);
             p.bar(44, 18, 50, 24, 3, kGold);
             p.bar(50, 12, 56, 18, 3, kGold);
         }},
        {"Kirpa", [](Painter& p) {
             p.ring(34, 16, 30, 36, rgb(120, 125, 135));
             p.erase(0, 0, 64, 42);
             p.bar(18, 8, 36, 50, 3.5f, kWood);
         }},
        {"Mallet", [](Painter& p) {
             p.bar(14, 8, 36, 36, 3.5f, kWood);
             p.polygon({{24, 44}, {42, 26}, {58, 42}, {40, 60}}, rgb(190, 130, 70));
         }},
        {"Meat", [](Painter& p) {
             p.bar(14, 14, 30, 30, 3, rgb(245, 240, 230));
             p.disc(12, 12, 5, rgb(245, 240, 230));
             p.ellipse(40, 40, 18, 15, rgb(170, 60, 40));
             p.ellipse(44, 44, 9, 6, rgb(210, 100, 70));
         }},
        {"Motyka", [](Painter& p) {
             p.bar(10, 10, 48, 48, 3, kWood);
             p.polygon({{40, 56}, {58, 38}, {62, 44}, {46, 60}}, kSteel);
         }},
        {"Rub1", [](Painter& p) { gem(p, rgb(210, 30, 50), rgb(255, 140, 150), 4); }},
        {"Rub2", [](Painter& p) { gem(p, rgb(40, 90, 220), rgb(150, 190, 255), 6); }},
        {"Rub3", [](Painter& p) { gem(p, rgb(150, 50, 200), rgb(220, 160, 255), 5); }},
        {"Shovel", [](Painter& p) {
             p.bar(32, 28, 32, 56, 3, kWood);
             p.box(24, 54, 40, 58, kWood);
             p.ellipse(32, 20, 12, 15, kSteel);
             p.box(20, 28, 44, 36, kSteel);
         }},
        {"Arbuz", [](Painter& p) {
             p.disc(32, 32, 26, rgb(40, 140, 50));
             for (float x : {18.0f, 32.0f, 46.0f}) p.ellipse(x, 32, 3, 24, rgb(20, 90, 30));
         }},
        {"Potato", [](Painter& p) {
             p.ellipse(32, 30, 24, 18, rgb(200, 160, 100));
             p.disc(22, 34, 2, rgb(130, 95, 55));
             p.disc(38, 24, 2, rgb(130, 95, 55));
             p.disc(42, 38, 2, rgb(130, 95, 55));
             p.polygon({{32, 50}, {24, 58}, {28, 62}, {32, 58}, {36, 62}, {40, 58}}, rgb(220, 40, 60));
         }},
        {"GoldPack", [](Painter& p) {
             p.ellipse(32, 24, 22, 19, rgb(170, 120, 60));
             p.polygon({{24, 40}, {40, 40}, {46, 54}, {18, 54}}, rgb(170, 120, 60));
             p.box(22, 39, 42, 44, rgb(110, 70, 35));
             p.disc(32, 22, 9, kGold);
             p.box(31, 16, 33, 28, rgb(180, 130, 20));
         }},
        // The power-up HUD: pictures and the rings that drain as each one runs down.
        {"magnet", [](Painter& p) {
             p.ring(32, 34, 10, 22, rgb(220, 40, 40));
             p.erase(0, 0, 64, 34);
             p.box(10, 14, 22, 34, rgb(220, 40, 40));
             p.box(42, 14, 54, 34, rgb(220, 40, 40));
             p.box(10, 6, 22, 14, kSteel);
             p.box(42, 6, 54, 14, kSteel);
         }},
        {"fly", [](Painter& p) {
             p.polygon({{4, 18}, {20, 26}, {34, 18}, {48, 26}, {60, 20}, {60, 40}, {48, 46}, {34, 38}, {20, 46}, {4, 38}},
                       rgb(150, 50, 170));
             p.bar(10, 30, 54, 32, 2, kGold);
             for (float x : {8.0f, 20.0f, 32.0f, 44.0f, 56.0f}) p.bar(x, 20, x, 14, 1.2f, kGold);
         }},
        {"boots", [](Painter& p) {
             p.polygon({{16, 58}, {34, 58}, {34, 24}, {56, 18}, {56, 8}, {16, 8}}, rgb(40, 160, 90));
             p.box(16, 8, 56, 12, kDark);
             p.polygon({{16, 44}, {4, 52}, {6, 44}, {2, 38}, {16, 36}}, rgb(255, 255, 255));
         }},
        {"star", [](Painter& p) { p.star(32, 32, 12, 28, rgb(250, 210, 40)); }},
        {"magnetLoad", [](Painter& p) { p.ring(32, 32, 26, 31.5f, rgb(255, 80, 80)); }},
        {"flyLoad", [](Painter& p) { p.ring(32, 32, 26, 31.5f, rgb(200, 110, 230)); }},
        {"bootsLoad", [](Painter& p) { p.ring(32, 32, 26, 31.5f, rgb(80, 220, 130)); }},
        {"starLoad", [](Painter& p) { p.ring(32, 32, 26, 31.5f, rgb(255, 225, 80)); }},
    };
    return table;
}

}  // namespace

std::shared_ptr<Texture> pickupPicture(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Texture>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const auto& table = drawings();
    auto it = table.find(name);
    if (it == table.end()) return nullptr;
    Painter p(name);
    it->second(p);
    made[name] = p.texture;
    return p.texture;
}

void assignPickupPictures(itemAbsorb& a) {
    a.bagGold = pickupPicture("GoldPack");
    a.bookEffectIco = pickupPicture("Book");
    a.arbuzEffectIco = pickupPicture("Arbuz");
    a.bombEffectIco = pickupPicture("Bomb");
    a.bowEffectIco = pickupPicture("Bow");
    a.bultEffectIco = pickupPicture("Butl");
    a.cakeEffectIco = pickupPicture("Cake");
    a.cleaverEffectIco = pickupPicture("Cleaver");
    a.duckEffectIco = pickupPicture("Duck");
    a.eggEffectIco = pickupPicture("Egg");
    a.emeraldEffectIco = pickupPicture("Emerald");
    a.firewoodEffectIco = pickupPicture("Firewood");
    a.keyEffectIco = pickupPicture("Key");
    a.kirkaEffectIco = pickupPicture("Kirpa");
    a.korzEffectIco = pickupPicture("Korz");
    a.lifeEffectIco = pickupPicture("Potato");
    a.malletEffectIco = pickupPicture("Mallet");
    a.meatEffectIco = pickupPicture("Meat");
    a.motykaEffectIco = pickupPicture("Motyka");
    a.pigEffectIco = pickupPicture("Pig");
    a.rub1EffectIco = pickupPicture("Rub1");
    a.rub2EffectIco = pickupPicture("Rub2");
    a.rub3EffectIco = pickupPicture("Rub3");
    a.shovelEffectIco = pickupPicture("Shovel");
    a.swordEffectIco = pickupPicture("Sword");
    a.magnetIco = pickupPicture("magnet");
    a.koverIco = pickupPicture("fly");
    a.botIco = pickupPicture("boots");
    a.starIco = pickupPicture("star");
    a.mLoad = pickupPicture("magnetLoad");
    a.kvLoad = pickupPicture("flyLoad");
    a.bLoad = pickupPicture("bootsLoad");
    a.sLoad = pickupPicture("starLoad");
}
