// The painter's conventions and the game's pictures. The disabled test ContactSheets draws every
// picture at full and half size on the game's sky and panel colours into PNG sheets for review:
//   build/lanerun_tests --gtest_also_run_disabled_tests --gtest_filter='*ContactSheets*'
// writes docs/pictures/*.png (or into $LANERUN_SHEET_DIR).
#include "content/Pictures.h"
#include "content/Raster.h"
#include "pickups/Catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Items first, then power-ups, then icons. The item names are copied, so appending to them does
// not touch the list they came from.
std::vector<std::string> allPictureNames() {
    std::vector<std::string> all = pictures::itemFieldNames();
    for (const auto* list : {&pictures::powerUpFieldNames(), &pictures::iconNames()})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

// Tries the three groups in turn and gives null when none knows the name. A name present in two
// groups would give the first group's picture both times, which the test for distinct pictures
// reports as a duplicate.
std::shared_ptr<Texture> anyPicture(const std::string& name) {
    if (auto t = pictures::itemPicture(name)) return t;
    if (auto t = pictures::powerUpPicture(name)) return t;
    return pictures::icon(name);
}

// ---- a PNG writer: stored (uncompressed) deflate blocks, enough for review sheets ----

std::uint32_t crc32(const std::uint8_t* data, size_t n, std::uint32_t crc = 0) {
    // Built on the first call and kept: entry i is the CRC-32 remainder of the single byte i,
    // worked out bit by bit with the reflected polynomial.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Inverting on the way in undoes the inversion on the way out, so an earlier result can be
    // passed as `crc` to carry on over more data. The default 0 becomes the all-ones start value.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Highest byte first, as PNG stores its numbers: 0x0102 becomes 00 00 01 02.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

// The length counts the data alone, while the checksum covers the type and the data; that is why
// the two are joined in `body` first. `type` must have at least four characters.
void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    put32(png, std::uint32_t(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put32(png, crc32(body.data(), body.size()));
}

// RGBA8 rows from the top.
std::vector<std::uint8_t> encodePng(int w, int h, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        // The casts make the offsets ptrdiff_t before multiplying, so a large sheet does not
        // overflow int.
        raw.insert(raw.end(), rgba.begin() + ptrdiff_t(y) * w * 4, rgba.begin() + ptrdiff_t(y + 1) * w * 4);
    }
    // The zlib header: deflate with a 32 KB window and no preset dictionary. The two bytes read as
    // one number must be a multiple of 31.
    std::vector<std::uint8_t> z{0x78, 0x01};
    // A stored block has a 16-bit length, so the rows are cut into pieces of at most 65535 bytes.
    // A 980 by 212 sheet has 212 * (1 + 3920) = 831252 bytes: 12 full blocks and a last one of
    // 44832. The `at == 0` test lets empty input through once, as the stream still needs a final
    // block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // The lowest bit marks the final block and the two above it, left at 0, mean stored. The
        // rest of the byte is padding, so whole bytes can follow.
        z.push_back(at + n == raw.size() ? 1 : 0);
        // The length and then its complement, low byte first, unlike the numbers written by put32.
        z.push_back(std::uint8_t(n));
        z.push_back(std::uint8_t(n >> 8));
        z.push_back(std::uint8_t(~n));
        z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + n));
        at += n;
        if (n == 0) break;
    }
    // Adler-32 over the unpacked rows, filter bytes included, closes the zlib stream. Reducing at
    // every byte keeps both sums within 16 bits, so they pack into one word.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, std::uint32_t(w));
    put32(ihdr, std::uint32_t(h));
    // 8 bits a channel, colour type 6 (RGBA), then the standard compression and filter methods and
    // no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

// An opaque canvas that starts out white. Writes outside it are dropped, so shapes may hang over
// the edge.
struct Sheet {
    int w, h;
    std::vector<std::uint8_t> rgba;  // rows from the top
    Sheet(int w, int h) : w(w), h(h), rgba(size_t(w) * size_t(h) * 4, 255) {}

    void rect(int x0, int y0, int rw, int rh, Color c) {
        for (int y = y0; y < y0 + rh; ++y)
            for (int x = x0; x < x0 + rw; ++x) set(x, y, c);
    }
    void set(int x, int y, Color c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        // Adding 0.5 rounds to the nearest step: 0.55 * 255 = 140.25 gives 140. Channels must lie
        // in 0..1 to fit the byte.
        p[0] = std::uint8_t(c.r * 255 + 0.5f);
        p[1] = std::uint8_t(c.g * 255 + 0.5f);
        p[2] = std::uint8_t(c.b * 255 + 0.5f);
        p[3] = 255;
    }
    Color get(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0, 1};
        const std::uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
    // The texture over the sheet at (x0, y0), shrunk by `step` (a box filter on premultiplied colour)
    // and shown `zoom` sheet pixels to a pixel.
    void blit(const Texture& t, int x0, int y0, int step, int zoom) {
        // Whole blocks only: a remainder that does not fill `step` texels is left out. The
        // 128-pixel pictures at step 2 give 64.
        for (int y = 0; y < t.height / step; ++y)
            for (int x = 0; x < t.width / step; ++x) {
                float r = 0, g = 0, b = 0, a = 0;
                for (int j = 0; j < step; ++j)
                    for (int i = 0; i < step; ++i) {
                        const Color c = t.getPixel(x * step + i, t.height - 1 - (y * step + j));  // row 0 at the bottom
                        // Weighted by alpha, so the colour hidden in clear texels does not tint
                        // the edges.
                        r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                    }
                const float n = float(step * step);
                // The share of the sheet that still shows through. One opaque red texel and three
                // clear ones at step 2 give a / n = 0.25, so a quarter red goes over three
                // quarters of what is beneath.
                const float k = 1 - a / n;
                for (int j = 0; j < zoom; ++j)
                    for (int i = 0; i < zoom; ++i) {
                        const int sx = x0 + x * zoom + i, sy = y0 + y * zoom + j;
                        const Color under = get(sx, sy);
                        set(sx, sy, {r / n + under.r * k, g / n + under.g * k, b / n + under.b * k, 1});
                    }
            }
    }
};

// Each cell shows a picture at full size on the sky, and below it at half size on the panel and
// street colours. An unknown name fails the ASSERT, which leaves this function before the file is
// written, but the caller goes on to its next sheet.
void writeSheet(const std::string& path, const std::vector<std::string>& names, int zoom = 1) {
    const int kCols = zoom > 1 ? 4 : 7, kCellW = 140 * zoom, kCellH = 212 * zoom;
    const Color sky{0.55f, 0.75f, 0.95f, 1}, panel{0.10f, 0.14f, 0.26f, 1}, street{0.32f, 0.33f, 0.36f, 1};
    // Rounds up, so a part-filled last row gets its space: 8 names in 7 columns make (8 + 6) / 7 =
    // 2 rows.
    const int rows = int((names.size() + kCols - 1) / kCols);
    Sheet s(kCols * kCellW, rows * kCellH);
    for (size_t i = 0; i < names.size(); ++i) {
        const int x = int(i % kCols) * kCellW, y = int(i / kCols) * kCellH;
        s.rect(x, y, kCellW, 140 * zoom, sky);
        s.rect(x, y + 140 * zoom, kCellW / 2, 72 * zoom, panel);
        s.rect(x + kCellW / 2, y + 140 * zoom, kCellW / 2, 72 * zoom, street);
        const auto t = anyPicture(names[i]);
        ASSERT_TRUE(t) << names[i];
        // Margins of 6 fill the cell's width: 6 + 128 + 6 = 140. The half-size pictures take 3 +
        // 64 + 3 = 70 across and 4 + 64 + 4 = 72 down.
        s.blit(*t, x + 6 * zoom, y + 6 * zoom, 1, zoom);
        s.blit(*t, x + 3 * zoom, y + 144 * zoom, 2, zoom);
        s.blit(*t, x + kCellW / 2 + 3 * zoom, y + 144 * zoom, 2, zoom);
    }
    const auto png = encodePng(s.w, s.h, s.rgba);
    // Binary mode, because a text stream may turn a 0x0A byte among the pixels into two on some
    // platforms.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

}  // namespace

TEST(Raster, EdgesAreSoftAndTheTopOfTheDrawingIsTheTopOfTheTexture) {
    Raster r(32, 32);
    r.fill(shape::circle({16, 6}, 5), Color{1, 0, 0, 1});  // near the top: small y
    const auto t = r.texture("dot");
    ASSERT_EQ(t->width, 32);
    // The drawing counts y down and the texture counts it up, so the dot's row 6 is texture row
    // 25.
    EXPECT_FLOAT_EQ(t->getPixel(16, 31 - 6).a, 1.0f);  // row 0 is the bottom
    EXPECT_FLOAT_EQ(t->getPixel(16, 6).a, 0.0f);
    EXPECT_EQ(t->getPixel(16, 31 - 6).r, 1.0f);
    bool partial = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float a = t->getPixel(x, y).a;
            partial |= a > 0.05f && a < 0.95f;
        }
    EXPECT_TRUE(partial) << "edges are anti-aliased";
}

TEST(Raster, ShapesCombineAndStrokesStayInside) {
    Raster r(40, 20);
    // The second pair is half the size: the bar spans x 4 to 36 and y 4 to 16, which fixes the
    // sample points below.
    const Shape bar = shape::roundRect({20, 10}, {16, 6}, 2) - shape::circle({20, 10}, 3);
    r.draw(bar, Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, 2);
    EXPECT_FLOAT_EQ(r.at(20, 10).a, 0.0f);     // the hole
    EXPECT_NEAR(r.at(10, 10).r, 1.0f, 1e-5f);  // fill
    EXPECT_NEAR(r.at(4, 10).r, 0.0f, 1e-5f);   // stroke just inside the left edge
    EXPECT_NEAR(r.at(4, 10).a, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(r.at(2, 10).a, 0.0f);  // nothing outside
    // Copied before the shadow is added, so the outline is checked round the bar alone.
    Raster ringed = r;
    r.dropShadow({0, 2}, 2, Color{0, 0, 0, 0.5f});
    EXPECT_GT(r.at(10, 17).a, 0.0f);           // the shadow falls below
    EXPECT_NEAR(r.at(10, 10).r, 1.0f, 1e-5f);  // and beneath
    ringed.outline(2, Color{0, 1, 0, 1});
    // A width of 2 outside the edge at x = 4 covers x from 2 to 4, so 3 is inside the band and 0
    // is beyond it.
    EXPECT_NEAR(ringed.at(3, 10).a, 1.0f, 1e-5f);  // a band round the outside
    EXPECT_NEAR(ringed.at(3, 10).g, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ringed.at(0, 10).a, 0.0f);
    EXPECT_NEAR(ringed.at(10, 10).r, 1.0f, 1e-5f);  // beneath the drawing
}

TEST(Pictures, EveryNameGivesItsOwnCutOutPicture) {
    std::map<std::vector<std::uint8_t>, std::string> seen;
    for (const std::string& name : allPictureNames()) {
        const auto t = anyPicture(name);
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(t->width, 128) << name;
        EXPECT_EQ(t->height, 128) << name;
        ASSERT_EQ(t->pixels.size(), 128u * 128u * 4u) << name;
        int clear = 0, solid = 0;
        for (size_t i = 3; i < t->pixels.size(); i += 4) {
            clear += t->pixels[i] == 0;
            solid += t->pixels[i] == 255;
        }
        // 512 of the 16384 pixels, about 3 percent: enough to catch a filled square or a nearly
        // empty picture.
        EXPECT_GT(clear, 128 * 4) << name << " has a transparent background";
        EXPECT_GT(solid, 128 * 4) << name << " has a solid body";
        // The whole pixel buffer is the key, so a clash also yields the name of the picture it
        // repeats.
        const auto [it, fresh] = seen.emplace(t->pixels, name);
        EXPECT_TRUE(fresh) << name << " looks exactly like " << it->second;
        // Compares pointers: a second request must return the same Texture, not an equal new one.
        EXPECT_EQ(anyPicture(name), t) << name << " is made once and shared";
    }
    // One for the life, the bag and each collectible of the pickup table.
    EXPECT_EQ(pictures::itemFieldNames().size(), collectibles().size() + 2);
    EXPECT_EQ(pictures::powerUpFieldNames().size(), 9u);
}

TEST(Pictures, TagsFindTheirItemsPicturesAndUnknownNamesFindNothing) {
    const std::pair<const char*, const char*> some[] = {{"Butl", "bultEffectIco"},   {"Kirpa", "kirkaEffectIco"},
                                                        {"Potato", "lifeEffectIco"}, {"GoldPack", "bagGold"},
                                                        {"Arbuz", "arbuzEffectIco"}, {"Sword", "swordEffectIco"}};
    for (const auto& [tag, field] : some) EXPECT_EQ(pictures::pictureForTag(tag), pictures::itemPicture(field)) << tag;
    // Lookups are exact: case counts, a trailing space is not trimmed, and a power-up's field is
    // not an item.
    for (const char* bad : {"", "sword", "Coin", "magnetIco", "bookEffectIco "}) {
        EXPECT_EQ(pictures::pictureForTag(bad), nullptr) << bad;
        EXPECT_EQ(pictures::itemPicture(bad), nullptr) << bad;
    }
    // The groups do not answer for each other's names, which anyPicture needs to reach the right
    // one.
    EXPECT_EQ(pictures::powerUpPicture("bookEffectIco"), nullptr);
    EXPECT_EQ(pictures::icon("magnetIco"), nullptr);
}

TEST(Pictures, DISABLED_ContactSheets) {
    const char* env = std::getenv("LANERUN_SHEET_DIR");
    // An empty variable counts as unset. The default path is joined at compile time, so
    // LANERUN_SOURCE_DIR has to be a string literal.
    const std::string dir = env && *env ? env : LANERUN_SOURCE_DIR "/docs/pictures";
    writeSheet(dir + "/items.png", pictures::itemFieldNames());
    writeSheet(dir + "/powerups.png", pictures::powerUpFieldNames());
    writeSheet(dir + "/icons.png", pictures::iconNames());
    // A closer look at a few: LANERUN_SHEET_ZOOM="name,name,..." writes them twice as large.
    if (const char* zoom = std::getenv("LANERUN_SHEET_ZOOM"); zoom && *zoom) {
        std::vector<std::string> names;
        for (std::string rest = zoom; !rest.empty();) {
            const size_t comma = rest.find(',');
            // Without a comma `comma` is npos and substr takes all that is left, after which
            // `rest` is emptied and the loop ends. A comma at the very end adds no empty name.
            names.push_back(rest.substr(0, comma));
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        }
        writeSheet(dir + "/zoom.png", names, 2);
    }
}
