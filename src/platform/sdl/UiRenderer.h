// src/platform/sdl/UiRenderer.h: draws the canvases (images, texts, buttons) and the frame-time overlay.
//
// Every live canvas in sort order, its rectangles in hierarchy order; quads of the same texture go
// out in one draw. Positions are screen pixels with y up, as UIRect::screenRect gives them. What an
// opaque box over the whole target hides (the boxes before it, the 3D scene) is not drawn, and opaque
// boxes are drawn without blending.
#pragma once

#include "platform/core/Math.h"
#include "platform/runtime/Render.h"

#include "platform/sdl/GlApi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Canvas;
class GameObject;
class GlRenderer;
class Image;
class Scene;
class Text;
class TextCache;

class UiRenderer {
public:
    UiRenderer(GlRenderer& gl, TextCache& text);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    void drawCanvases(const Scene& scene, int width, int height);
    // The two halves of drawCanvases: gather finds what the canvases show and says whether an opaque
    // box covers the whole target, so that nothing drawn before it would show (the window then
    // leaves out the 3D scene); drawGathered draws it. Nothing may change the scene in between.
    bool gather(const Scene& scene, int width, int height);
    // With `keep`, the picture of a UI that covers the target is kept from frame to frame: a frame
    // draws into it only where it differs from the frame before, and then copies it to the target.
    void drawGathered(bool keep = false);
    // Makes the kept picture of a hidden UI tree that covers the target once it is shown (a loading
    // screen), as the canvases will look then: `root` and its components as if switched on, the rest
    // as they are. Its first frame then finds the picture made but for what differs. Call between
    // frames, again every few seconds (its texts stay ready, and the picture is let go otherwise);
    // false when the tree does not cover the target.
    bool prepareCover(const Scene& scene, const GameObject& root, int width, int height);
    static constexpr long long kPreparedFrames = 300;
    // A picture stretched over the whole target of width x height, in place of what was there (the
    // 3D scene drawn below full size); `nearest` for a stretch by a whole number, else filtered.
    // False when the driver does not build its program.
    bool drawPicture(GLuint texture, int width, int height, bool nearest);
    // A small box of text lines at the screen's left or right edge, where it covers no live button.
    void drawOverlay(const std::string& text, const Scene& scene, int width, int height);
    // Where a box of w x h pixels goes: the first of its places that covers no live button (the
    // one that covers least when every place does).
    static Rect overlayPlace(const Scene& scene, int width, int height, float w, float h, float pad);

private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t rgba[4];
        float localX, localY, halfW, halfH, radius;  // for rounded corners
    };
    struct Box {
        Rect rect;
        Rect uv;  // texture coordinates of the rectangle's corners (bottom-left, size)
        Color color;
        float radius;  // pixels
    };

    struct Program {
        GLuint id = 0;
        GLint screen = -1, tex = -1;
        bool failed = false;
    };
    static constexpr unsigned kTextured = 1, kRounded = 2;
    // An image or a text of a canvas, in drawing order.
    struct Item {
        const Image* image = nullptr;
        const Text* text = nullptr;
        float scale = 1;
    };
    // Vertices of one texture and program, in the order they are drawn.
    struct Piece {
        GLuint texture;
        unsigned needs;
        size_t first, count;
    };
    // An item as a kept picture holds it: its pieces and vertices, where they lie (pixels) and what
    // its texture shows (an image's texture and its version, a text's characters and style).
    struct Drawn {
        size_t firstPiece = 0, pieces = 0, firstVertex = 0, vertices = 0;
        Rect bounds;
        std::weak_ptr<Texture> texture;
        std::uint64_t version = 0;
        std::string text;
    };

    void begin(int width, int height);
    // The program of a box's needs (kTextured, kRounded), built on first use; nothing when even the
    // one for everything does not build.
    const Program* program(unsigned needs);
    // Ends the batch when the box needs another program than the boxes before it.
    void need(const Box& box);
    // With `shown`, under shownRoot_: as the tree will be shown.
    void gatherTree(const GameObject& obj, const Canvas& canvas, bool root, bool shown = false);
    bool gather(const Scene& scene, int width, int height, const GameObject* shown);
    // The image's box as it is drawn (a button's state tints it); false when nothing of it shows.
    bool imageBox(const Image& image, float scale, Box& box) const;
    // The image is an opaque box over the whole target.
    bool covers(const Image& image, float scale);
    void drawImage(const Image& image, float scale);
    void drawText(const Text& text, const Rect& rect, float scale);
    void textBlock(const std::string& s, const Rect& rect, int px, bool bold, bool outline, Color color, int hAlign,
                   int vAlign);
    void setTexture(GLuint tex);
    // The whole box as two triangles.
    void quad(const Box& box);
    // The pie of the box from twelve o'clock clockwise over `amount` of a turn.
    void radial(const Box& box, float amount);
    void vertex(const Box& box, float x, float y);
    // Ends the current piece.
    void flush();
    // Draws pieces [first, end).
    void draw(size_t first, size_t end);
    void end();
    static bool sameDrawing(const Drawn& a, const std::vector<Vertex>& av, const Drawn& b, const std::vector<Vertex>& bv);
    // Draws what differs into the kept picture and, with `show`, copies it to the target.
    void drawKept(bool show);
    bool makeKept();
    void dropKept();
    // Builds the picture's program on first use; false when the driver does not build it.
    bool pictureReady();

    GlRenderer& gl_;
    TextCache& text_;
    std::string error_;
    std::array<Program, 4> programs_;
    const Program* current_ = nullptr;
    unsigned needs_ = 0;
    long long framesDrawn_ = 0;  // frames of canvases
    bool builtThisFrame_ = false;
    Vector2 screen_{1, 1};
    int width_ = 1, height_ = 1;
    std::vector<Item> items_;
    bool covered_ = false;  // the first item is an opaque box over the whole target
    GLuint vao_ = 0, vbo_ = 0;
    // The picture's program (built on first use) and its vertex array, which holds no attributes.
    GLuint pictureProgram_ = 0, pictureVao_ = 0;
    GLint pictureTexLoc_ = -1;
    bool pictureFailed_ = false;
    GLuint texture_ = 0;
    std::vector<Vertex> vertices_;  // of the frame, in pieces
    std::vector<Piece> pieces_;
    size_t pieceStart_ = 0;  // the first vertex of the piece being made
    std::vector<const Canvas*> canvases_;
    // The kept picture of a UI that covers the target, and what it holds.
    GLuint keptFbo_ = 0, keptTexture_ = 0;
    int keptW_ = 0, keptH_ = 0;
    std::vector<Drawn> kept_;
    std::vector<Vertex> keptVertices_;
    const GameObject* shownRoot_ = nullptr;  // gathered as if it were switched on
    long long preparedAt_ = -1;              // the frame the kept picture was prepared in; -1: it is shown
};

// The three drawing parts a window needs, made in a current GL context: the scene renderer, the text
// cache and the UI renderer. False, with the reason in `error`, when one cannot start.
bool makeRenderers(std::unique_ptr<GlRenderer>& gl, std::unique_ptr<TextCache>& text, std::unique_ptr<UiRenderer>& ui,
                   std::string& error);
