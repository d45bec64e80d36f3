// src/platform/sdl/TextCache.h: text lines rendered by SDL2_ttf with the DejaVu fonts, as GL textures.
//
// A line texture is made once for its text, font, pixel size and outline and kept while it is
// drawn; lines not drawn for a few seconds of frames are dropped (counters change every frame).
// The fill is white and the outline black, so a colour tint gives the text its colour. A few fonts
// stay open (one per weight, size and outline), the one used longest ago closing first. Needs a
// current GL context.
#pragma once

#include "platform/sdl/GlApi.h"

#include <algorithm>

#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

class TextCache {
public:
    struct Line {
        GLuint texture = 0;  // rows top-down
        int width = 0, height = 0;
        int pad = 0;  // outline thickness around the glyphs
    };

    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The texts' lines laid into `maxWidth` pixels: broken at "\n" and wrapped between words.
    const std::vector<std::string>& layout(const std::string& text, bool bold, int px, int maxWidth);
    // One line's texture; nothing for an empty line or a font that cannot be read.
    const Line* line(const std::string& text, bool bold, int px, bool outline);
    // Distance between baselines, in pixels.
    int lineSkip(bool bold, int px);
    int outlineWidth(int px) const { return px >= 8 ? std::max(1, px / 14) : 0; }
    // Ends a frame: drops what has not been used for a while.
    void endFrame();
    size_t size() const { return lines_.size(); }
    // Fonts open now (at most kMaxFonts) and opened since the start.
    size_t openFonts() const { return fonts_.size(); }
    long long fontsOpened() const { return opened_; }
    static constexpr size_t kMaxFonts = 8;

private:
    struct FontKey {
        bool bold;
        int px;
        int outline;
        bool operator==(const FontKey&) const = default;
    };
    struct OpenFont {
        FontKey key;
        TTF_Font* font;
        long long lastUsed;
    };
    struct LineEntry {
        Line line;
        long long lastUsed = 0;
    };
    struct LayoutEntry {
        std::vector<std::string> lines;
        long long lastUsed = 0;
    };
    TTF_Font* font(bool bold, int px, int outline);

    bool ttfStarted_ = false;
    std::vector<OpenFont> fonts_;
    std::unordered_map<int, int> lineSkips_;  // by px * 2 + bold
    long long opened_ = 0;
    std::unordered_map<std::string, LineEntry> lines_;
    std::unordered_map<std::string, LayoutEntry> layouts_;
    long long frame_ = 0;
    bool warned_ = false;
};
