/*
 * Turns strings into GL textures in two cached steps. layout() breaks a text into lines and line()
 * renders one such line, both taking their fonts from a small pool that font() fills on demand.
 * Entries are stamped with the frame they were last asked for in, and a zero stamp marks one that
 * is not filled yet. endFrame() advances that clock and drops stale entries, so a pointer or
 * reference handed out before it may be dangling afterwards.
 */
#include "platform/sdl/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdio>

namespace {

const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kMaxPx = 512;
constexpr long long kKeepFrames = 180;

// The flags and the size come before the text, so a '|' inside the text cannot make two keys
// equal. Bold, outlined "Go" at 24 pixels gives "bo24|Go".
std::string lineKey(const std::string& text, bool bold, int px, bool outline) {
    std::string k;
    k.reserve(text.size() + 16);
    k += bold ? 'b' : 'r';
    k += outline ? 'o' : '-';
    k += std::to_string(px);
    k += '|';
    k += text;
    return k;
}

// A surface in RGBA byte order, or nothing.
SDL_Surface* toRgba(SDL_Surface* s) {
    // Null passes through, so a failed render can be handed in directly. Otherwise the source
    // surface is freed here, even when the conversion fails.
    if (!s) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}

}  // namespace

TextCache::TextCache() {
    ttfStarted_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!ttfStarted_) std::fprintf(stderr, "lanerun: text is not drawn: %s\n", TTF_GetError());
}

TextCache::~TextCache() {
    for (auto& [_, e] : lines_)
        if (e.line.texture) glDeleteTextures(1, &e.line.texture);
    // Fonts have to be closed before TTF_Quit() takes the library down.
    for (OpenFont& f : fonts_) TTF_CloseFont(f.font);
    if (ttfStarted_) TTF_Quit();
}

// The returned font stays owned by the pool and may be closed by a later call that opens another
// one, so callers use it at once and do not store it.
TTF_Font* TextCache::font(bool bold, int px, int outline) {
    if (!ttfStarted_) return nullptr;
    px = std::clamp(px, 1, kMaxPx);
    const FontKey key{bold, px, outline};
    for (OpenFont& f : fonts_)
        if (f.key == key) {
            f.lastUsed = frame_ + 1;
            return f.font;
        }
    TTF_Font* f = TTF_OpenFont(bold ? kBold : kRegular, px);
    if (!f) {
        if (!warned_)
            std::fprintf(stderr, "lanerun: cannot read the font %s: %s\n", bold ? kBold : kRegular, TTF_GetError());
        warned_ = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(f, outline);
    // Each open font holds its own copy of the font's tables and glyphs (a few hundred KB): past
    // kMaxFonts the one used longest ago is closed. Lines and layouts are cached apart, so a font
    // is only asked for when a line is new.
    if (fonts_.size() >= kMaxFonts) {
        // On equal stamps min_element takes the first, which is the font opened earliest, as new
        // ones are appended.
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                       [](const OpenFont& a, const OpenFont& b) { return a.lastUsed < b.lastUsed; });
        TTF_CloseFont(oldest->font);
        fonts_.erase(oldest);
    }
    fonts_.push_back({key, f, frame_ + 1});
    ++opened_;
    return f;
}

int TextCache::lineSkip(bool bold, int px) {
    px = std::clamp(px, 1, kMaxPx);
    // Weight and size share one integer: 24 pixels is 48 for regular and 49 for bold.
    const int key = px * 2 + (bold ? 1 : 0);
    if (auto it = lineSkips_.find(key); it != lineSkips_.end()) return it->second;
    TTF_Font* f = font(bold, px, 0);
    // Without a font the pixel size stands in for the line distance. It is not cached, so the next
    // call tries the font again.
    if (!f) return px;
    return lineSkips_[key] = TTF_FontLineSkip(f);
}

const std::vector<std::string>& TextCache::layout(const std::string& text, bool bold, int px, int maxWidth) {
    std::string key = lineKey(text, bold, px, false);
    key += '|';
    key += std::to_string(maxWidth);
    LayoutEntry& e = layouts_[key];
    if (e.lastUsed > 0) {
        e.lastUsed = frame_ + 1;
        return e.lines;
    }
    e.lastUsed = frame_ + 1;
    TTF_Font* f = font(bold, px, 0);
    auto width = [f](const std::string& s) {
        int w = 0, h = 0;
        // A width of 0 without a font means that no line is too wide, and the text breaks at
        // newlines alone.
        if (!f || s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
        return w;
    };
    size_t start = 0;
    // The test includes text.size() so that a trailing newline yields a last empty line: "a\n"
    // gives "a" and "". An empty text gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        // Greedy wrapping between words; a word wider than the box stays whole.
        std::string cur;
        size_t p = 0;
        // Tells the first word from an empty `cur`. Double spaces produce empty words, and joining
        // those again keeps the spaces: "a", "" and "b" become "a  b".
        bool any = false;
        while (p <= para.size()) {
            size_t q = para.find(' ', p);
            if (q == std::string::npos) q = para.size();
            const std::string word = para.substr(p, q - p);
            const std::string candidate = any ? cur + " " + word : word;
            if (any && maxWidth > 0 && width(candidate) > maxWidth) {
                e.lines.push_back(cur);
                cur = word;
            } else {
                cur = candidate;
            }
            any = true;
            p = q + 1;
        }
        e.lines.push_back(cur);
        start = end + 1;
    }
    return e.lines;
}

const TextCache::Line* TextCache::line(const std::string& text, bool bold, int px, bool outline) {
    if (text.empty()) return nullptr;
    const int pad = outline ? outlineWidth(px) : 0;
    // The key uses the pad and not the flag: below 8 pixels there is no outline, so both requests
    // share one entry.
    LineEntry& e = lines_[lineKey(text, bold, px, pad > 0)];
    const bool fresh = e.lastUsed == 0;
    e.lastUsed = frame_ + 1;
    // An entry without a texture is a remembered failure; it is not rendered again until it has
    // aged out.
    if (!fresh) return e.line.texture ? &e.line : nullptr;

    TTF_Font* fill = font(bold, px, 0);
    if (!fill) return nullptr;
    SDL_Surface* surf = toRgba(TTF_RenderUTF8_Blended(fill, text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!surf) return nullptr;
    int usedPad = 0;
    if (pad > 0) {
        // Asked for after the fill is rendered, since opening this font may close the fill's. If
        // the ring fails, the plain fill is used with a pad of 0.
        TTF_Font* ring = font(bold, px, pad);
        SDL_Surface* back = ring ? toRgba(TTF_RenderUTF8_Blended(ring, text.c_str(), SDL_Color{0, 0, 0, 200})) : nullptr;
        if (back) {
            // The outlined glyphs are `pad` larger on every side: the fill goes in at (pad, pad).
            SDL_SetSurfaceBlendMode(surf, SDL_BLENDMODE_BLEND);
            SDL_Rect at{pad, pad, surf->w, surf->h};
            SDL_BlitSurface(surf, nullptr, back, &at);
            SDL_FreeSurface(surf);
            surf = back;
            usedPad = pad;
        }
    }
    e.line.pad = usedPad;
    glGenTextures(1, &e.line.texture);
    glBindTexture(GL_TEXTURE_2D, e.line.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // SDL may pad its rows, so GL gets the row length in pixels, the pitch over 4 bytes. It is
    // reset below because later uploads share this state.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surf->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surf->w, surf->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, surf->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.line.width = surf->w;
    e.line.height = surf->h;
    SDL_FreeSurface(surf);
    return &e.line;
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = lines_.begin(); it != lines_.end();) {
        // A line last drawn while frame_ was 0 has stamp 1 and is stale from frame 182 on. The
        // sweep runs at multiples of 60, so it goes at 240.
        if (it->second.lastUsed + kKeepFrames < frame_) {
            if (it->second.line.texture) glDeleteTextures(1, &it->second.line.texture);
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(layouts_, [this](const auto& kv) { return kv.second.lastUsed + kKeepFrames < frame_; });
}
