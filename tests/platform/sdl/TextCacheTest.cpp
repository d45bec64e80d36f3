// The text cache's fonts: a bounded number open, whatever sizes the screens ask for.
#include "platform/sdl/TextCache.h"

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Line skip and width of a text in a font opened for that size alone.
struct Fresh {
    int skip = 0, width = 0;
};
Fresh fresh(int px, const std::string& text) {
    Fresh f;
    TTF_Font* font = TTF_OpenFont(kRegular, px);
    if (!font) return f;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    f.skip = TTF_FontLineSkip(font);
    int h = 0;
    TTF_SizeUTF8(font, text.c_str(), &f.width, &h);
    TTF_CloseFont(font);
    return f;
}

TEST(TextCache, KeepsAFewFontsOpenAndMeasuresEverySizeAsItsOwnFontWould) {
    TextCache cache;
    if (!TTF_WasInit()) GTEST_SKIP() << "SDL_ttf did not start";
    if (!fresh(12, "x").skip) GTEST_SKIP() << "no DejaVu font on this machine";
    // Twice round more sizes than stay open: every size is opened again after it was closed.
    const std::string words = "Collect 23 items";
    for (int round = 0; round < 2; ++round)
        for (int px = 10; px < 10 + 3 * int(TextCache::kMaxFonts); ++px) {
            const Fresh want = fresh(px, words);
            EXPECT_EQ(cache.lineSkip(false, px), want.skip) << px;
            // As wide as the fresh font measures the words: one line when the box fits them
            // exactly, two when it is a pixel narrower.
            const std::string text = words + " " + std::to_string(round * 100 + px);  // a new layout
            const Fresh all = fresh(px, text);
            EXPECT_EQ(cache.layout(text, false, px, all.width).size(), 1u) << px;
            EXPECT_EQ(cache.layout(text, false, px, all.width - 1).size(), 2u) << px;
            EXPECT_LE(cache.openFonts(), TextCache::kMaxFonts);
            cache.endFrame();
        }
    EXPECT_GT(cache.fontsOpened(), static_cast<long long>(TextCache::kMaxFonts));
}

}  // namespace
