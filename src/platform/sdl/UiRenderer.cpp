/*
 * Turns a scene's live canvases into triangles and draws them with OpenGL, straight into the bound
 * target or through a picture kept between frames. Gathering flattens the canvases into items_;
 * each item then goes through drawImage or drawText, which append to vertices_, and flush cuts
 * those into pieces that share one texture and one shader variant. begin resets this batch state,
 * so it comes before the first box, and pieces reach the GPU later, in draw. items_ holds plain
 * pointers into the scene, which is why the scene has to stay as it is from gathering to drawing.
 * The overlay uses the same batch in a begin and end of its own.
 */
#include "platform/sdl/UiRenderer.h"

#include "platform/runtime/Scene.h"
#include "platform/runtime/UI.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/TextCache.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Pixels become clip coordinates here: on an 800 x 600 target (400, 300) gives (0, 0) and (0, 0)
// gives (-1, -1), the bottom left corner, so y stays up throughout. The attribute locations must
// match those the constructor sets up.
const char* kVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aLocal;   // offset from the box centre, half size
layout(location = 4) in float aRadius;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec4 vLocal;
out float vRadius;
void main() {
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    vRadius = aRadius;
}
)";

// TEXTURED samples the box's texture (else it is the white texel: the colour alone); ROUNDED cuts
// the corners of boxes that have a radius. Each box is drawn by the program of what it needs (a
// rounded box of a colour alone by the one for everything).
const char* kFragmentShader = R"(
in vec2 vUV;
in vec4 vColor;
in vec4 vLocal;
in float vRadius;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 c = texture(uTex, vUV) * vColor;
#else
    vec4 c = vColor;
#endif
#ifdef ROUNDED
    if (vRadius > 0.0) {  // the program for everything draws square boxes too
        vec2 q = abs(vLocal.xy) - vLocal.zw + vRadius;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
#endif
    fragColor = c;
}
)";

// One triangle over the whole target, made from the vertex's number: no vertex data to send.
const char* kPictureVertexShader = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Alpha is copied along with the colour, and drawPicture turns blending off, so the target's
// pixels are replaced whatever alpha the picture has.
const char* kPictureFragmentShader = R"(
in vec2 vUV;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV);
}
)";

// The negated test also sends NaN to 0. Both ends are cut off before the cast, because converting
// a float that does not fit the byte is undefined. 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// Returns 0 on failure with the shader already deleted, so the caller has only non-zero names to
// clean up.
GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The program of two shaders; 0 when either does not compile or they do not link.
GLuint linkProgram(const char* vertex, const char* fragment, const std::string& defines = {}) {
    // The joined strings are temporaries that live until the end of the statement, long enough for
    // compile to hand their characters to GL. The defines go before the fragment source so that
    // its #ifdef lines see them.
    GLuint vs = compile(GL_VERTEX_SHADER, (std::string(kGlslHead) + vertex).c_str());
    GLuint fs = compile(GL_FRAGMENT_SHADER, (std::string(kGlslHead) + defines + fragment).c_str());
    GLuint p = 0;
    if (vs && fs) {
        p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(p);
            p = 0;
        }
    }
    // A shader still attached to a linked program is only marked here and goes away with the
    // program, so this is right on success and on failure alike.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return p;
}

// NaN has to be caught here: it compares false with everything, so a test such as width <= 0 would
// let it through into the vertices.
bool finiteRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

constexpr float kPi = 3.14159265358979f;

// `obj` is `root` or lies under it.
bool within(const GameObject& obj, const GameObject& root) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// For {0, 0, 10, 10} and {8, 6, 10, 10} the shared part is 2 wide and 4 high, so 8. Both sides are
// tested before multiplying, since two negative lengths would give a positive area. Boxes that
// merely touch give 0.
float overlapArea(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// When this fails, error_ is set and no vertex array or buffer exists; gathering, drawGathered and
// drawOverlay check ok() first for that reason.
UiRenderer::UiRenderer(GlRenderer& gl, TextCache& text) : gl_(gl), text_(text) {
    // The program for everything; the others are built when first needed.
    if (!program(kTextured | kRounded)) {
        error_ = "the UI shaders did not build";
        return;
    }

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ must be
    // bound before the layout is described. draw later refills the same buffer, which leaves this
    // layout valid.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = GLsizei(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // The colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, rgba)));
    glEnableVertexAttribArray(3);
    // One attribute reads localX, localY, halfW and halfH as four consecutive floats, so these
    // fields of Vertex must stay together and in this order.
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, localX)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, radius)));
    glBindVertexArray(0);
}

// Deletes GL objects, so the context they were made in must still be current.
UiRenderer::~UiRenderer() {
    dropKept();
    if (pictureVao_) glDeleteVertexArrays(1, &pictureVao_);
    if (pictureProgram_) glDeleteProgram(pictureProgram_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (const Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

void UiRenderer::begin(int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: a box of alpha 0.5 over
    // alpha 1 leaves 0.5 + 1 * 0.5 = 1, where the colour factors would leave 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    screen_ = {float(std::max(width, 1)), float(std::max(height, 1))};
    // Other drawing may have bound another program since, and the screen size may be new;
    // forgetting the current one makes the first piece bind its program and send the uniforms
    // again.
    current_ = nullptr;
    glActiveTexture(GL_TEXTURE0);
    texture_ = 0;
    needs_ = 0;
    vertices_.clear();
    pieces_.clear();
    pieceStart_ = 0;
}

// The needs bits index programs_ directly, 0 to 3. The calls to itself pass kAll, which neither
// fallback passes on again, so the recursion is one level deep.
const UiRenderer::Program* UiRenderer::program(unsigned needs) {
    constexpr unsigned kAll = kTextured | kRounded;
    Program& p = programs_[needs & kAll];
    // The one for everything draws the same pictures: it stands in for the others until they are
    // built, one a frame and none in the first, so that the first frame comes as soon as it can.
    if (!p.id && !p.failed && needs != kAll && (framesDrawn_ == 0 || builtThisFrame_)) return program(kAll);
    if (!p.id && !p.failed) {
        // A variant uses up the frame's one build until drawGathered clears the flag. The program
        // for everything does not count against it.
        builtThisFrame_ = needs != kAll;
        std::string defines;
        if (needs & kTextured) defines += "#define TEXTURED\n";
        if (needs & kRounded) defines += "#define ROUNDED\n";
        p.id = linkProgram(kVertexShader, kFragmentShader, defines);
        // The failure is remembered, so a variant that does not build is not compiled again for
        // each piece that asks for it.
        p.failed = !p.id;
        if (p.id) {
            p.screen = glGetUniformLocation(p.id, "uScreen");
            // Without TEXTURED the sampler is unused and its location is -1, which glUniform1i
            // ignores, so draw can set it for every variant.
            p.tex = glGetUniformLocation(p.id, "uTex");
        }
    }
    // A variant the driver does not build falls back on the one that does everything.
    if (!p.id) return needs == kAll ? nullptr : program(kAll);
    return &p;
}

// Reads texture_, so setTexture must have been called for this box already. A square box on the
// white texel needs 0, a line of text kTextured, and a rounded box both bits.
void UiRenderer::need(const Box& b) {
    unsigned needs = b.radius > 0 ? kRounded : 0;
    // A rounded box of a colour alone is drawn by the program for everything, on the white texel:
    // such boxes are few and small (buttons, panels), and a program of its own would keep a
    // megabyte of the driver's code for them.
    if ((texture_ && texture_ != gl_.whiteTexture()) || needs == kRounded) needs |= kTextured;
    if (needs == needs_) return;
    // The flush comes before the change because it stamps needs_ on the piece it closes; those
    // vertices belong to the old needs.
    flush();
    needs_ = needs;
}

void UiRenderer::end() {
    flush();
    draw(0, pieces_.size());
    glDisable(GL_BLEND);
}

void UiRenderer::setTexture(GLuint tex) {
    if (tex == texture_) return;
    // The vertices waiting were made for the old texture, so their piece is closed before texture_
    // changes.
    flush();
    texture_ = tex;
}

// Does nothing when no vertices wait, so repeated calls make no empty pieces. Nothing is drawn
// here; the piece just notes its range in vertices_.
void UiRenderer::flush() {
    if (vertices_.size() == pieceStart_) return;
    pieces_.push_back({texture_ ? texture_ : gl_.whiteTexture(), needs_, pieceStart_, vertices_.size() - pieceStart_});
    pieceStart_ = vertices_.size();
}

// Reads the vertices of each piece out of vertices_, so it must run before that vector is cleared
// or swapped away.
void UiRenderer::draw(size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
        const Piece& piece = pieces_[i];
        const Program* p = program(piece.needs);
        // Uniforms belong to a program, so they are sent when the program changes. Comparing
        // addresses works because programs_ is a fixed array whose elements do not move.
        if (p && p != current_) {
            glUseProgram(p->id);
            glUniform2f(p->screen, screen_.x, screen_.y);
            glUniform1i(p->tex, 0);
            current_ = p;
        }
        glBindTexture(GL_TEXTURE_2D, piece.texture);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // Just this piece's vertices are uploaded, replacing the buffer's contents, which is why
        // the draw below starts at 0 and not at piece.first.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(piece.count * sizeof(Vertex)), &vertices_[piece.first], GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(piece.count));
        gl_.countDraw();
        glBindVertexArray(0);
    }
}

void UiRenderer::vertex(const Box& b, float x, float y) {
    const float w = b.rect.width, h = b.rect.height;
    // The corner's place within the whole box, 0 to 1: in a box from x = 20 and 100 wide, x = 70
    // gives 0.5, so texture coordinates follow when only part of a box is drawn. A side of zero
    // length gives 0 instead of a division by zero.
    const float fx = w != 0 ? (x - b.rect.x) / w : 0, fy = h != 0 ? (y - b.rect.y) / h : 0;
    Vertex v{};
    v.x = x;
    v.y = y;
    v.u = b.uv.x + fx * b.uv.width;
    v.v = b.uv.y + fy * b.uv.height;
    v.rgba[0] = toByte(b.color.r);
    v.rgba[1] = toByte(b.color.g);
    v.rgba[2] = toByte(b.color.b);
    v.rgba[3] = toByte(b.color.a);
    // Measured from the centre of the whole box even for a partial fill, so the shader rounds the
    // box's real corners and leaves the cut edge straight.
    v.localX = x - (b.rect.x + w * 0.5f);
    v.localY = y - (b.rect.y + h * 0.5f);
    v.halfW = w * 0.5f;
    v.halfH = h * 0.5f;
    v.radius = b.radius;
    vertices_.push_back(v);
}

void UiRenderer::quad(const Box& b) {
    need(b);
    const float x0 = b.rect.x, y0 = b.rect.y, x1 = b.rect.x + b.rect.width, y1 = b.rect.y + b.rect.height;
    vertex(b, x0, y0);
    vertex(b, x1, y0);
    vertex(b, x1, y1);
    vertex(b, x0, y0);
    vertex(b, x1, y1);
    vertex(b, x0, y1);
}

// Builds a fan of triangles round the centre, with an extra edge point at each box corner the
// sweep passes; without those a triangle would cut the corner off. A full turn is drawn as a plain
// quad.
void UiRenderer::radial(const Box& b, float amount) {
    if (amount <= 0) return;
    need(b);
    if (amount >= 1) {
        quad(b);
        return;
    }
    const float hw = b.rect.width * 0.5f, hh = b.rect.height * 0.5f;
    const float cx = b.rect.x + hw, cy = b.rect.y + hh;
    // Where a ray from the centre at angle `a` leaves the box.
    auto edge = [&](float a) {
        const float dx = std::cos(a), dy = std::sin(a);
        // The ray leaves through whichever side it meets first, hence the smaller distance. A
        // direction almost parallel to a pair of sides skips them, which avoids dividing by nearly
        // zero.
        float t = std::numeric_limits<float>::max();
        if (std::abs(dx) > 1e-6f) t = std::min(t, hw / std::abs(dx));
        if (std::abs(dy) > 1e-6f) t = std::min(t, hh / std::abs(dy));
        return Vector2(cx + dx * t, cy + dy * t);
    };
    const float start = kPi / 2, stop = start - amount * 2 * kPi;
    // In a square box the corner is at 45 degrees, and the candidates below run 45, -45, -135,
    // -225, already in clockwise order. For amount 0.25 the sweep goes from 90 to 0, so just 45 is
    // added and two triangles result.
    const float corner = std::atan2(hh, hw);
    std::vector<float> angles{start};
    for (float c : {corner, -corner, corner - kPi, -corner - kPi})
        if (c < start && c > stop) angles.push_back(c);
    angles.push_back(stop);
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        const Vector2 p = edge(angles[i]), q = edge(angles[i + 1]);
        vertex(b, cx, cy);
        vertex(b, p.x, p.y);
        vertex(b, q.x, q.y);
    }
}

// The one place that decides an image's rectangle, tint and radius, shared by covers and drawImage
// so that both judge the same box. The texture coordinates are set to the whole texture and
// replaced by drawImage for a sprite.
bool UiRenderer::imageBox(const Image& image, float scale, Box& b) const {
    const auto* ui = image.get<UIRect>();
    if (!ui) return false;
    b = {ui->screenRect(), {0, 0, 1, 1}, image.color, 0};
    if (!finiteRect(b.rect) || b.rect.width <= 0 || b.rect.height <= 0) return false;
    if (const auto* button = image.get<Button>()) {
        if (!button->interactable) {
            // Halving the alpha also means that a disabled button of an opaque colour no longer
            // counts as covering the target; a pressed one keeps its alpha and still can.
            b.color = {b.color.r * 0.78f, b.color.g * 0.78f, b.color.b * 0.78f, b.color.a * 0.5f};
        } else if (button->pressed()) {
            b.color = {b.color.r * 0.7f, b.color.g * 0.7f, b.color.b * 0.7f, b.color.a};
        }
    }
    // The radius is scaled to pixels and held to half the shorter side: 30 at scale 2 on a box of
    // 100 x 80 becomes 40, not 60. A larger one would break the shader's distance formula.
    if (image.cornerRadius > 0)
        b.radius = std::min(image.cornerRadius * scale, std::min(b.rect.width, b.rect.height) * 0.5f);
    return b.color.a > 0;
}

// Errs towards false, since a wrong true would drop items that still show. Rounded corners, a
// partial fill, any transparency or an uncovered edge each rule the image out.
bool UiRenderer::covers(const Image& image, float scale) {
    Box b;
    if (!imageBox(image, scale, b) || b.color.a < 1 || b.radius > 0) return false;
    if (image.fillMethod != FillMethod::Simple && image.fillAmount() < 1) return false;
    if (b.rect.x > 0 || b.rect.y > 0 || b.rect.x + b.rect.width < float(width_) || b.rect.y + b.rect.height < float(height_))
        return false;
    if (!image.sprite || !image.sprite->texture) return true;
    gl_.texture(image.sprite->texture);  // uploaded now if it is new: only then is it known to be opaque
    return gl_.opaque(image.sprite->texture);
}

void UiRenderer::drawImage(const Image& image, float scale) {
    Box b;
    if (!imageBox(image, scale, b)) return;
    GLuint tex = gl_.whiteTexture();
    if (image.sprite && image.sprite->texture) {
        tex = gl_.texture(image.sprite->texture);
        b.uv = image.sprite->uvRect();
    }
    // The texture is set before any vertices are added, because need, called from the drawing
    // below, looks at it to choose the program.
    setTexture(tex);
    const float fill = image.fillAmount();
    switch (image.fillMethod) {
    case FillMethod::Simple: quad(b); break;
    case FillMethod::Horizontal: {
        if (fill <= 0) break;
        // The drawn part shrinks from the right; texture and corners stay those of the whole box.
        const float x0 = b.rect.x, y0 = b.rect.y, x1 = x0 + b.rect.width * fill, y1 = y0 + b.rect.height;
        need(b);
        for (auto [x, y] :
             std::array<std::pair<float, float>, 6>{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}}})
            vertex(b, x, y);
        break;
    }
    case FillMethod::Radial360: radial(b, fill); break;
    }
}

// hAlign is 0 for left, 1 for centre, 2 for right; vAlign is 0 for top, 1 for middle, 2 for
// bottom. Lines are set downwards from the top, one quad each, and nothing is clipped to the
// rectangle.
void UiRenderer::textBlock(const std::string& s, const Rect& rect, int px, bool bold, bool outline, Color color, int hAlign,
                           int vAlign) {
    // The width is limited before the cast so that a huge or negative rectangle still gives a
    // valid int.
    const auto& lines = text_.layout(s, bold, px, int(std::clamp(std::floor(rect.width), 0.0f, 1e6f)));
    const int skip = text_.lineSkip(bold, px);
    const float blockH = float(skip) * float(lines.size());
    // The top edge of the first line. For a rectangle at y = 100, 60 high, with two lines of 20,
    // it is 160 at the top, 150 in the middle and 140 at the bottom.
    float top = rect.y + rect.height;  // upper
    if (vAlign == 1) top = rect.y + (rect.height + blockH) * 0.5f;
    else if (vAlign == 2) top = rect.y + blockH;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextCache::Line* l = text_.line(lines[i], bold, px, outline);
        const float lineTop = top - float(skip) * float(i);
        // A line without a texture is skipped but keeps its height, since positions come from the
        // index.
        if (!l) continue;
        // The texture has a margin of pad on each side that must not count in aligning. Centred in
        // 100 pixels from x = 10, a texture 64 wide with pad 2 has 60 inside, so the text starts
        // at 30 and the quad at 28.
        const float inner = float(l->width - 2 * l->pad);
        float x = rect.x;
        if (hAlign == 1) x = rect.x + (rect.width - inner) * 0.5f;
        else if (hAlign == 2) x = rect.x + rect.width - inner;
        // Rounded to whole pixels so that the texels of the line fall on the pixels of the target
        // instead of between them.
        x = std::round(x) - float(l->pad);
        const float y1 = std::round(lineTop) + float(l->pad);
        // The negative height turns the texture over: its first row is the top of the line, while
        // y goes up on the screen.
        const Box b{{x, y1 - float(l->height), float(l->width), float(l->height)}, {0, 1, 1, -1}, color, 0};
        setTexture(l->texture);
        quad(b);
    }
}

void UiRenderer::drawText(const Text& t, const Rect& rect, float scale) {
    if (t.text.empty() || t.color.a <= 0 || !finiteRect(rect)) return;
    const float want = float(t.fontSize) * scale;
    // Written as a negation so that NaN is refused too. Sizes above 512 pixels are held at 512,
    // which bounds the textures asked of the cache.
    if (!(want >= 1)) return;
    const int px = int(std::lround(std::min(want, 512.0f)));
    const int a = static_cast<int>(t.alignment);
    // The alignment counts along rows of three: 5 gives column 2 and row 1, which is right and
    // middle.
    textBlock(t.text, rect, px, t.bold, t.outline, t.color, a % 3, a / 3);
}

// Depth first, with an object's image before its text and both before its children, so later items
// lie on top. An object switched off or about to be destroyed takes its whole subtree with it,
// except that shownRoot_ counts as switched on.
void UiRenderer::gatherTree(const GameObject& obj, const Canvas& canvas, bool root, bool shown) {
    if ((!obj.activeSelf() && &obj != shownRoot_) || obj.destroyPending()) return;
    if (!root && obj.get<Canvas>()) return;  // a canvas of its own draws in its own turn
    const float scale = canvas.scaleFactor();
    // A tree shown ahead of time is gathered as it will be: its components as they are switched.
    shown = shown || &obj == shownRoot_;
    // In the tree shown ahead of time just the component's own switch is asked. Objects below its
    // root must still be active themselves.
    auto live = [shown](const Component* c) { return c && (shown ? c->enabled() : c->isLive()); };
    if (const auto* img = obj.get<Image>(); live(img)) {
        // Whatever an opaque box over the whole target hides is left out.
        if (covers(*img, scale)) {
            // Cleared before the image is added, so the covering image becomes the first item.
            // items_ is shared by all canvases, so this also drops what the canvases before this
            // one gathered.
            items_.clear();
            covered_ = true;
        }
        items_.push_back({img, nullptr, scale});
    }
    if (const auto* txt = obj.get<Text>(); live(txt) && obj.get<UIRect>()) items_.push_back({nullptr, txt, scale});
    for (const GameObject* ch : obj.children()) gatherTree(*ch, canvas, false, shown);
}

bool UiRenderer::gather(const Scene& scene, int width, int height, const GameObject* shown) {
    shownRoot_ = shown;
    items_.clear();
    covered_ = false;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (!ok()) return false;
    canvases_.clear();
    for (const Component* c : scene.components())
        if (const auto* cv = dynamic_cast<const Canvas*>(c); cv && cv->isLive() && !cv->gameObject().destroyPending())
            canvases_.push_back(cv);
    // The sort is stable so that canvases of equal sortOrder keep the order of the scene's
    // components and do not swap places from frame to frame.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (const Canvas* cv : canvases_) gatherTree(cv->gameObject(), *cv, true);
    shownRoot_ = nullptr;
    // Shown ahead of time, the tree covers the target only with a box of its own.
    if (shown && covered_ && !within(items_.front().image->gameObject(), *shown)) covered_ = false;
    return covered_;
}

bool UiRenderer::gather(const Scene& scene, int width, int height) { return gather(scene, width, height, nullptr); }

bool UiRenderer::prepareCover(const Scene& scene, const GameObject& root, int width, int height) {
    const bool covers = gather(scene, width, height, &root);
    if (covers) {
        // Draws into the kept picture without touching the visible target. framesDrawn_ does not
        // advance here, so preparing does not count as a frame.
        drawKept(false);
        preparedAt_ = framesDrawn_;
    }
    items_.clear();
    covered_ = false;
    // Making the picture can fail even though the tree covers the target, so the framebuffer is
    // checked as well.
    return covers && keptFbo_;
}

// Draws what gather left in items_, through the kept picture or directly, then empties the list.
// With no canvases it returns early and the frame is not counted.
void UiRenderer::drawGathered(bool keep) {
    if (!ok() || canvases_.empty()) return;
    // Not in the first frame, which comes as soon as it can: the kept picture and its program are
    // made in the frames after.
    if (keep && covered_ && framesDrawn_ > 0) {
        drawKept(true);
        preparedAt_ = -1;
    } else {
        // A prepared picture waits for its cover to be shown, while it is prepared again now and then.
        if (preparedAt_ < 0 || framesDrawn_ - preparedAt_ > kPreparedFrames) {
            dropKept();
            preparedAt_ = -1;
        }
        begin(width_, height_);
        for (const Item& item : items_) {
            if (item.image) drawImage(*item.image, item.scale);
            else if (const auto* ui = item.text->get<UIRect>()) drawText(*item.text, ui->screenRect(), item.scale);
        }
        end();
    }
    ++framesDrawn_;
    builtThisFrame_ = false;
    items_.clear();
}

// Bytes are compared, which at worst calls equal values different and costs a redraw. The
// owner_before pair tells whether two weak pointers share an owner without locking them; a kept
// one holds on to its control block, so a new texture cannot be mistaken for a dead one. The
// vertex count is tested first so that an empty item never indexes the vector.
bool UiRenderer::sameDrawing(const Drawn& a, const std::vector<Vertex>& av, const Drawn& b, const std::vector<Vertex>& bv) {
    return a.vertices == b.vertices && a.version == b.version && a.text == b.text && !a.texture.owner_before(b.texture) &&
           !b.texture.owner_before(a.texture) &&
           (a.vertices == 0 || std::memcmp(&av[a.firstVertex], &bv[b.firstVertex], a.vertices * sizeof(Vertex)) == 0);
}

// Builds the whole frame's vertices, finds which items differ from the kept ones, and redraws just
// those places. Both callers make sure that the first item is an opaque box over the whole target,
// and the redraw depends on it.
void UiRenderer::drawKept(bool show) {
    // Every item's vertices and pieces, without drawing them yet; each item in pieces of its own.
    begin(width_, height_);
    std::vector<Drawn> drawn;
    drawn.reserve(items_.size());
    for (const Item& item : items_) {
        Drawn d;
        d.firstPiece = pieces_.size();
        d.firstVertex = vertices_.size();
        if (item.image) {
            drawImage(*item.image, item.scale);
            if (item.image->sprite && item.image->sprite->texture) {
                d.texture = item.image->sprite->texture;
                d.version = item.image->sprite->texture->version;
            }
        } else if (const auto* ui = item.text->get<UIRect>()) {
            const Text& t = *item.text;
            drawText(t, ui->screenRect(), item.scale);
            // Two texts can have identical quads but different letters, so what sets the letters'
            // look goes into the key. Colour and position are in the vertices already.
            d.text = fmt::format("{}|{}|{}|{}|{}", t.text, t.fontSize, item.scale, t.bold, t.outline);
        }
        // Closes the item's last piece, so no piece spans two items and each item can be drawn
        // alone.
        flush();
        d.pieces = pieces_.size() - d.firstPiece;
        d.vertices = vertices_.size() - d.firstVertex;
        // Starts inverted so that the first vertex sets all four sides. An item without vertices
        // keeps its default bounds and is passed over later.
        float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        for (size_t i = d.firstVertex; i < vertices_.size(); ++i) {
            x0 = std::min(x0, vertices_[i].x), x1 = std::max(x1, vertices_[i].x);
            y0 = std::min(y0, vertices_[i].y), y1 = std::max(y1, vertices_[i].y);
        }
        if (d.vertices) d.bounds = {x0, y0, x1 - x0, y1 - y0};
        drawn.push_back(std::move(d));
    }

    // Where this frame's picture differs from the kept one: the items between the longest run
    // the two lists begin with and the longest they end with, where each stood and stands now.
    const bool fresh = !keptFbo_ || keptW_ != width_ || keptH_ != height_;
    if (fresh && !makeKept()) {
        if (show) draw(0, pieces_.size());  // no picture to keep: drawn straight into the target
        glDisable(GL_BLEND);
        return;
    }
    // With A B C D kept and A X C D now, head is 1 and tail is 2, leaving B and X. The tail may
    // not exceed common - head: going from A A to A A A, head already takes both kept items, and
    // counting them again from the end would hide the added one.
    size_t head = 0, tail = 0;
    const size_t common = std::min(drawn.size(), kept_.size());
    while (!fresh && head < common && sameDrawing(drawn[head], vertices_, kept_[head], keptVertices_)) ++head;
    while (!fresh && tail < common - head &&
           sameDrawing(drawn[drawn.size() - 1 - tail], vertices_, kept_[kept_.size() - 1 - tail], keptVertices_))
        ++tail;
    // The places that changed, as whole pixels with a pixel's margin for the filtering and the
    // edges' smoothing, those that touch merged into one.
    std::vector<Rect> damage;
    auto add = [&](const Drawn& d) {
        if (!d.vertices) return;
        // Bounds from 10.3 to 30.3 become 9 to 32. Cutting to the target keeps the scissor box
        // valid, and an item wholly outside adds nothing.
        const float x0 = std::max(0.0f, std::floor(d.bounds.x) - 1), y0 = std::max(0.0f, std::floor(d.bounds.y) - 1);
        const float x1 = std::min(float(width_), std::ceil(d.bounds.x + d.bounds.width) + 1);
        const float y1 = std::min(float(height_), std::ceil(d.bounds.y + d.bounds.height) + 1);
        if (x1 > x0 && y1 > y0) damage.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    // Both the new and the old place are added: where an item has moved away, what lay beneath it
    // must be drawn again.
    if (drawn.size() == kept_.size()) {
        // The same number of items: each where it differs.
        for (size_t i = head; i + tail < drawn.size(); ++i)
            if (!sameDrawing(drawn[i], vertices_, kept_[i], keptVertices_)) add(drawn[i]), add(kept_[i]);
    } else {
        for (size_t i = head; i + tail < drawn.size(); ++i) add(drawn[i]);
        for (size_t i = head; i + tail < kept_.size(); ++i) add(kept_[i]);
    }
    // Starts over after each merge, because the grown rectangle may now touch one already passed.
    // Each merge removes an entry, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < damage.size() && !merged; ++i)
            for (size_t j = i + 1; j < damage.size() && !merged; ++j) {
                Rect& a = damage[i];
                const Rect& b = damage[j];
                // The comparisons are strict, so rectangles that share just an edge merge too: {0,
                // 0, 10, 10} and {10, 0, 5, 10} become {0, 0, 15, 10}.
                if (a.x > b.x + b.width || b.x > a.x + a.width || a.y > b.y + b.height || b.y > a.y + a.height) continue;
                const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
                a = {x0, y0, std::max(a.x + a.width, b.x + b.width) - x0, std::max(a.y + a.height, b.y + b.height) - y0};
                damage.erase(damage.begin() + std::ptrdiff_t(j));
                merged = true;
            }
    }

    GLint target = 0;
    // The caller may be drawing into a framebuffer of its own, so the bound one is remembered and
    // restored, not assumed to be 0.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
    if (fresh) {
        draw(0, pieces_.size());
    } else if (!damage.empty()) {
        // Within the scissor each overlapping item is drawn again from the bottom up. The opaque
        // first item wipes the old pixels, without which translucent boxes would blend over their
        // own earlier image.
        glEnable(GL_SCISSOR_TEST);
        for (const Rect& r : damage) {
            glScissor(GLint(r.x), GLint(r.y), GLsizei(r.width), GLsizei(r.height));
            for (const Drawn& d : drawn)
                if (d.vertices && overlapArea(d.bounds, r) > 0) draw(d.firstPiece, d.firstPiece + d.pieces);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    // kept_ indexes into keptVertices_, so the two change hands together, and only after the
    // drawing above, which reads vertices_. The swap leaves the old storage for the next frame to
    // reuse.
    kept_ = std::move(drawn);
    keptVertices_.swap(vertices_);
    if (show) drawPicture(keptTexture_, width_, height_, true);
}

// Allocates the picture at the current target size, dropping any earlier one first so that its GL
// objects do not leak. The contents start undefined, which is harmless because the first drawing
// covers every pixel.
bool UiRenderer::makeKept() {
    dropKept();
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGenFramebuffers(1, &keptFbo_);
    glGenTextures(1, &keptTexture_);
    glBindTexture(GL_TEXTURE_2D, keptTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The default minifying filter expects mipmaps, which this texture does not have; sampling it
    // would then fail.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, keptTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    // The picture is copied with the picture's program: without it there is no point keeping one.
    if (!complete || !pictureReady()) {
        dropKept();
        return false;
    }
    keptW_ = width_;
    keptH_ = height_;
    return true;
}

void UiRenderer::dropKept() {
    if (keptFbo_) glDeleteFramebuffers(1, &keptFbo_);
    if (keptTexture_) glDeleteTextures(1, &keptTexture_);
    keptFbo_ = keptTexture_ = 0;
    keptW_ = keptH_ = 0;
    kept_.clear();
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<Vertex>().swap(keptVertices_);
}

// Draws without keep, so a kept picture that was being shown is released.
void UiRenderer::drawCanvases(const Scene& scene, int width, int height) {
    gather(scene, width, height);
    drawGathered();
}

// Tries once and remembers a failure, so a driver that refuses the program is not asked again each
// frame.
bool UiRenderer::pictureReady() {
    if (!pictureProgram_ && !pictureFailed_) {
        pictureProgram_ = linkProgram(kPictureVertexShader, kPictureFragmentShader);
        pictureFailed_ = !pictureProgram_;
        if (pictureProgram_) {
            pictureTexLoc_ = glGetUniformLocation(pictureProgram_, "uTex");
            glGenVertexArrays(1, &pictureVao_);
        }
    }
    return pictureProgram_ != 0;
}

// Leaves its own program, viewport and filter set on return; begin sets up what the boxes need
// afresh. When the program is missing it returns before touching any state.
bool UiRenderer::drawPicture(GLuint texture, int width, int height, bool nearest) {
    if (!pictureReady()) return false;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(pictureProgram_);
    glUniform1i(pictureTexLoc_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindVertexArray(pictureVao_);
    // The vertex numbers 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3). That triangle contains the
    // whole target, where vUV runs from 0 to 1; the rest is clipped.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    gl_.countDraw();
    glBindVertexArray(0);
    return true;
}

Rect UiRenderer::overlayPlace(const Scene& scene, int width, int height, float w, float h, float pad) {
    std::vector<Rect> buttons;
    for (const Component* c : scene.components())
        if (const auto* b = dynamic_cast<const Button*>(c); b && b->isLive() && !b->gameObject().destroyPending())
            if (const auto* r = b->gameObject().get<UIRect>()) buttons.push_back(r->screenRect());
    // Down the left edge first, then the right one (y up: the top of the screen is `height`).
    const float W = float(width), H = float(height);
    std::vector<Rect> spots;
    for (float top : {0.3f, 0.45f, 0.15f, 0.6f, 0.0f}) {
        // With H = 1000, h = 100 and pad = 10, a top of 0.3 gives y = 1000 - 10 - 100 - 300 = 590.
        // On a low screen the result is held at pad so the box does not drop below the bottom
        // edge.
        const float y = std::max(pad, H - pad - h - top * H);
        spots.push_back({pad, y, w, h});
        spots.push_back({std::max(pad, W - pad - w), y, w, h});
    }
    Rect best = spots.front();
    float bestArea = std::numeric_limits<float>::max();
    for (const Rect& spot : spots) {
        float area = 0;
        for (const Rect& b : buttons) area += overlapArea(spot, b);
        // The strict comparison keeps the earlier place on a tie, so the order of spots is the
        // order of preference. A place with no overlap ends the search.
        if (area < bestArea) best = spot, bestArea = area;
        if (area == 0) break;
    }
    return best;
}

void UiRenderer::drawOverlay(const std::string& s, const Scene& scene, int width, int height) {
    if (!ok() || s.empty()) return;
    begin(width, height);
    // Small enough to find room beside a phone screen's buttons.
    const int px = std::max(11, int(std::lround(float(std::min(width, height)) / 40.0f)));
    const int skip = text_.lineSkip(false, px);
    int lines = 1;
    for (char ch : s) lines += ch == '\n';
    const float pad = float(px) * 0.5f;
    const float w = float(px) * 10, h = float(skip * lines) + 2 * pad;
    const Rect box = overlayPlace(scene, width, height, w, h, pad);
    setTexture(gl_.whiteTexture());
    // The white texture set above gives the box its plain colour, a translucent black. The padding
    // doubles as corner radius, so the text inset by it stays clear of the corners.
    quad({box, {0, 0, 1, 1}, {0, 0, 0, 0.6f}, pad});
    textBlock(s, {box.x + pad, box.y + pad, w - 2 * pad, h - 2 * pad}, px, false, false, Color::white(), 0, 0);
    end();
}

// The UI renderer keeps references to the other two, so they must outlive its use. On failure the
// parts made so far stay in the caller's pointers.
bool makeRenderers(std::unique_ptr<GlRenderer>& gl, std::unique_ptr<TextCache>& text, std::unique_ptr<UiRenderer>& ui,
                   std::string& error) {
    gl = std::make_unique<GlRenderer>();
    if (!gl->ok()) {
        error = gl->error();
        return false;
    }
    text = std::make_unique<TextCache>();
    ui = std::make_unique<UiRenderer>(*gl, *text);
    if (!ui->ok()) {
        error = ui->error();
        return false;
    }
    return true;
}
