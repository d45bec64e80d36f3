/*
 * Draws the scene's mesh renderers with OpenGL, keeping GPU copies of meshes and textures in
 * caches keyed by the source object's address. Each frame drawScene culls the renderers, sorts
 * them, puts all their transforms in one instance buffer and then draws the opaque batches
 * followed by the transparent meshes. A version number on the source decides when a copy is
 * uploaded again, and a weak pointer tells whether the source still lives. Shader programs are
 * built on first use, from one pair of sources with different defines. The CPU copy of a mesh or
 * texture may be dropped after its upload, and the destructor reads it back before it deletes the
 * GPU objects. All of this needs the GL context to be current.
 */
#include "platform/sdl/GlRenderer.h"

#include "platform/runtime/Scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>

namespace {

// View space is the camera's own: x right, y up, z along the view. The projection turns it into
// GL's clip space (which looks along -z), so the bend and the fog read the depth as a plain z.
//
// One program serves the unlit, lit and curved materials alike: an unlit one is drawn at full
// emission, which lights it white, and a flat one with no bend. A software driver keeps a megabyte
// or more of code for each program it builds, and the few sums per vertex this spends are cheap.
//
// The fog is worked out per vertex and applied per pixel: its ramp is linear in the depth, so the
// value interpolates exactly (clamped per pixel, where a face crosses the ramp's ends). So is the
// light of a flat mesh (each face's corners share its normal, so the light is the same across the
// face); a mesh with smooth normals (SMOOTH) is lit per pixel.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec2 uFogRange;  // start, 1 / (end - start)
uniform vec2 uQOffset;   // the bend: none for a flat material
uniform float uInvDist;
#ifdef SMOOTH
out vec3 vNormal;
#else
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uEmission;
out vec3 vLight;
#endif
out vec2 vUV;
out vec4 vColor;
out float vFog;
void main() {
    vec4 view = uView * (aModel * vec4(aPos, 1.0));
    // The world bends away with the square of the distance over the bend distance.
    float k = view.z * uInvDist;
    view.xy += uQOffset * (k * k);
    gl_Position = uProj * view;
#ifdef SMOOTH
    vNormal = aNormalMatrix * aNormal;
#else
    if (uEmission >= 1.0) {
        vLight = vec3(1.0);  // whatever the normal, even none
    } else {
        float d = max(dot(normalize(aNormalMatrix * aNormal), uToLight), 0.0);
        vLight = mix(uAmbient + uLightColor * d, vec3(1.0), uEmission);
    }
#endif
    vUV = aUV;
    vColor = aColor;
    vFog = (view.z - uFogRange.x) * uFogRange.y;
}
)";

// SMOOTH must be set alike in both stages, because it decides whether a normal or a finished light
// value passes between them. The fog changes only the colour: alpha goes out as texture, material
// and vertex colour made it, which is what the blending of transparent meshes reads.
const char* kFragmentShader = R"(
#ifdef SMOOTH
in vec3 vNormal;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uEmission;
#else
in vec3 vLight;
#endif
in vec2 vUV;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec4 uFogColor;
uniform float uCutoff;   // "_Cutoff": fragments less opaque than this are cut out
uniform float uNoFog;    // "_NoFog": 0 fades into the fog as usual .. 1 untouched by it (a sky)
// "_Emission" (uEmission): 0 lit as usual .. 1 at full brightness whatever the light
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 c = texture(uTex, vUV) * uColor * vColor;
#else
    // No texture: the same colour as a white one would give, without the cost of sampling it.
    vec4 c = uColor * vColor;
#endif
#ifdef CUTOUT
    // Only the cut-out programs discard: a discard anywhere in a shader costs its early depth test.
    if (c.a < uCutoff) discard;
#endif
#ifdef SMOOTH
    float d = max(dot(normalize(vNormal), uToLight), 0.0);
    c.rgb *= mix(uAmbient + uLightColor * d, vec3(1.0), uEmission);
#else
    c.rgb *= vLight;
#endif
    c.rgb = mix(c.rgb, uFogColor.rgb, clamp(vFog, 0.0, 1.0) * (1.0 - uNoFog));
    fragColor = c;
}
)";

// The layout of one vertex in the vertex buffer. mesh() describes it to GL by offsetof and
// restoreMeshes() reads it back in the same form, so a change here has to suit both.
struct Vertex {
    float pos[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
};

// Turns a colour channel of 0..1 into a byte, rounded to the nearest: 0.5 gives 127.5 + 0.5, so
// 128. The first test is written as a negation so that a NaN also ends as 0 rather than reaching
// the cast.
std::uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace

// The next smaller level of a picture, as a linear filter samples it at each new texel's centre
// (for even sizes: the mean of each 2 x 2 block).
void halfSize(const std::vector<std::uint8_t>& src, int w, int h, std::vector<std::uint8_t>& dst, int nw, int nh) {
    dst.resize(size_t(nw) * size_t(nh) * 4);
    // Finds the two source texels around a new texel's centre and the weight of the second. From 4
    // to 2, texel 1 gives u = 1.5 * 2 - 0.5 = 2.5, so texels 2 and 3 with weight 0.5. From 3 to 1,
    // u is 1.0, so the middle texel alone counts. The clamps keep both inside the source when it
    // is one texel wide.
    auto axis = [](int i, int from, int to, int& a, int& b, float& t) {
        const float u = (float(i) + 0.5f) * float(from) / float(to) - 0.5f;
        a = std::clamp(int(std::floor(u)), 0, from - 1);
        b = std::min(a + 1, from - 1);
        t = std::clamp(u - std::floor(u), 0.0f, 1.0f);
    };
    for (int y = 0; y < nh; ++y) {
        int y0, y1;
        float ty;
        axis(y, h, nh, y0, y1, ty);
        for (int x = 0; x < nw; ++x) {
            int x0, x1;
            float tx;
            axis(x, w, nw, x0, x1, tx);
            const std::uint8_t* p00 = &src[(size_t(y0) * size_t(w) + size_t(x0)) * 4];
            const std::uint8_t* p01 = &src[(size_t(y0) * size_t(w) + size_t(x1)) * 4];
            const std::uint8_t* p10 = &src[(size_t(y1) * size_t(w) + size_t(x0)) * 4];
            const std::uint8_t* p11 = &src[(size_t(y1) * size_t(w) + size_t(x1)) * 4];
            std::uint8_t* out = &dst[(size_t(y) * size_t(nw) + size_t(x)) * 4];
            for (int c = 0; c < 4; ++c) {
                const float top = float(p00[c]) + (float(p01[c]) - float(p00[c])) * tx;
                const float bottom = float(p10[c]) + (float(p11[c]) - float(p10[c])) * tx;
                out[c] = std::uint8_t(std::clamp(std::lround(top + (bottom - top) * ty), 0L, 255L));
            }
        }
    }
}

namespace {

// Returns 0 on failure, with the driver's log in error and the shader object already deleted, so
// the caller has nothing to clean up for this stage.
GLuint compile(GLenum type, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> log{};
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        error = std::string("shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Looks through the whole chain of parents, because a child of an object marked for destruction
// must vanish along with it even though only the parent carries the mark.
bool pendingDestroy(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->destroyPending()) return true;
    return false;
}

// Checked before a matrix is used for culling: comparisons with NaN are false, so a broken matrix
// would pass each plane test and be drawn.
bool finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

}  // namespace

// Gives the GL name to draw with, uploading the texture first when it is new or its version has
// changed. With no texture, or with pixels that do not fit its size (a 2 x 2 one needs exactly 16
// bytes), the answer is the white texel, which leaves the material's colour unchanged.
GLuint GlRenderer::texture(const std::shared_ptr<Texture>& tex) {
    if (!tex) return white_;
    if (auto it = textures_.find(tex.get()); it != textures_.end() && it->second.id) {
        GpuTexture& t = it->second;
        if (t.source.lock() != tex) {  // another texture now lives at that address
            glDeleteTextures(1, &t.id);
            t = {};
        } else if (t.version == tex->version) {
            // Its pixels may be gone: the GPU holds them. A texture allowed to since its upload
            // lets go of them now.
            if (tex->releasePixels && !t.released) {
                // Swapping with an empty vector frees the memory, where clear() would keep the
                // capacity.
                std::vector<std::uint8_t>().swap(tex->pixels);
                t.released = true;
            }
            return t.id;
        }
    }
    // Negative sizes become 0 before the cast, since as size_t they would wrap round to huge
    // values.
    const size_t expected = size_t(std::max(tex->width, 0)) * size_t(std::max(tex->height, 0)) * 4;
    if (tex->width <= 0 || tex->height <= 0 || tex->pixels.size() != expected) return white_;
    GpuTexture& t = textures_[tex.get()];
    if (!t.id) glGenTextures(1, &t.id);
    t.source = tex;
    t.version = tex->version;
    t.opaque = true;
    // Looks at every fourth byte, the alpha, and stops at the first that is not 255. The result is
    // stored here because the pixels may be gone by the time opaque() is asked.
    for (size_t i = 3; i < tex->pixels.size() && t.opaque; i += 4) t.opaque = tex->pixels[i] == 255;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 is the bottom row, as GL expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (tex->smooth) {
        // The smaller levels are made here rather than by the driver: a software driver builds a
        // program of its own to make them, which costs more than the pixels.
        std::vector<std::uint8_t> level, next;
        const std::vector<std::uint8_t>* from = &tex->pixels;
        int w = tex->width, h = tex->height;
        // Goes on until both sides are 1, the shorter side staying at 1 meanwhile: 8 x 2 gives 4 x
        // 1, 2 x 1 and 1 x 1. The chain has to be complete, as a mipmapping filter on a texture
        // with missing levels samples no picture at all.
        for (GLint n = 1; w > 1 || h > 1; ++n) {
            const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
            halfSize(*from, w, h, next, nw, nh);
            glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
            // The level just made becomes the source of the next one, and the older buffer is
            // written over. Source and target are thus never the same vector.
            level.swap(next);
            from = &level;
            w = nw;
            h = nh;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        // GL's default minifying filter expects mipmap levels, so a texture with only its base
        // level must be given one that does not.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // Comes last, because both the upload and the smaller levels read these pixels.
    if (tex->releasePixels) {
        std::vector<std::uint8_t>().swap(tex->pixels);
        t.released = true;
    }
    return t.id;
}

// Only looks in the cache and uploads nothing. A texture that has not been through texture() in
// its present version therefore counts as not opaque, even if its pixels are.
bool GlRenderer::opaque(const std::shared_ptr<Texture>& tex) const {
    if (!tex) return true;  // the white texel
    const auto it = textures_.find(tex.get());
    return it != textures_.end() && it->second.id && it->second.version == tex->version && it->second.source.lock() == tex &&
           it->second.opaque;
}

// Gives released pixels back to textures that are still alive, by attaching each one to a
// framebuffer and reading it. A texture that has since changed version or been filled again is
// passed over, so newer data is not overwritten by the GPU's older copy.
void GlRenderer::restorePixels() {
    GLuint fbo = 0;
    for (auto& [_, t] : textures_) {
        const auto tex = t.released && t.id ? t.source.lock() : nullptr;
        if (!tex || tex->version != t.version || !tex->pixels.empty()) continue;
        // The framebuffer is made only once there is something to read, so a renderer that has
        // released nothing leaves the bindings alone.
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) continue;
        tex->pixels.resize(size_t(tex->width) * size_t(tex->height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, tex->width, tex->height, GL_RGBA, GL_UNSIGNED_BYTE, tex->pixels.data());  // row 0 at the bottom
        t.released = false;
    }
    if (fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
    }
}

GlRenderer::GlRenderer() {
    // The rest of the programs are built when first drawn with; this one tells whether the driver
    // builds them at all.
    if (!program(Kind::Lit, false, true, false)) return;
    // Changes how program() treats a failure. Before this, the message stays in error_ for the
    // failed start; afterwards it is printed and cleared, and the renderer goes on without that
    // program.
    started_ = true;
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Only the name is made here. drawScene gives the buffer its storage, once it knows how many
    // instances a frame has.
    glGenBuffers(1, &instanceBuffer_);
}

// Both restores must come before any deletion, as they read the data out of the very buffers and
// textures deleted below.
GlRenderer::~GlRenderer() {
    restorePixels();
    restoreMeshes();
    for (auto& [_, m] : meshes_) release(m);
    for (auto& [_, t] : textures_)
        if (t.id) glDeleteTextures(1, &t.id);
    if (white_) glDeleteTextures(1, &white_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (warmInstance_) glDeleteBuffers(1, &warmInstance_);
    for (Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

// Counts failed builds as well, since such a program is settled too and will not be tried again.
size_t GlRenderer::programsBuilt() const {
    return size_t(std::count_if(programs_.begin(), programs_.end(), [](const Program& p) { return p.id || p.failed; }));
}

// Any name other than these three is drawn as lit, so an unknown shader name still gives a visible
// mesh.
GlRenderer::Kind GlRenderer::kindOf(const Material& m) {
    if (m.shader == "unlit") return Kind::Unlit;
    if (m.shader == "curved") return Kind::Curved;
    if (m.shader == "transparent") return Kind::Transparent;
    return Kind::Lit;
}

// One bit per feature: smooth is 4, cutout 2, textured 1. A curved, smooth, cut-out, textured draw
// gets 7, and the same one unlit gets 3, since its smooth bit is dropped. warm() takes the number
// apart again by the same bits.
size_t GlRenderer::programIndex(Kind kind, bool cutout, bool textured, bool smooth) {
    smooth = smooth && (kind == Kind::Lit || kind == Kind::Curved);  // an unlit mesh takes no light at all
    return (smooth ? 4 : 0) + (cutout ? 2 : 0) + (textured ? 1 : 0);
}

// Builds the program the first time it is asked for and returns null if that failed. The failed
// flag keeps a broken variant from being compiled again in every frame; callers leave its draws
// out.
const GlRenderer::Program* GlRenderer::program(Kind kind, bool cutout, bool textured, bool smooth) {
    const size_t i = programIndex(kind, cutout, textured, smooth);
    Program& p = programs_[i];
    if (!p.id && !p.failed) {
        std::string defines;
        // Tests the index and not the smooth argument, because programIndex may have dropped
        // smooth for a kind that takes no light.
        if (i & 4) defines += "#define SMOOTH\n";
        if (cutout) defines += "#define CUTOUT\n";
        if (textured) defines += "#define TEXTURED\n";
        p.failed = !buildProgram(p, defines.c_str());
        if (p.failed && started_) {  // the driver built the first: this one's draws are left out
            std::fprintf(stderr, "lanerun: %s\n", error_.c_str());
            error_.clear();
        }
    }
    return p.failed ? nullptr : &p;
}

bool GlRenderer::buildProgram(Program& p, const char* defines) {
    // The #version line has to come first in a shader and the defines before the code that tests
    // them, so the order of the three parts is fixed.
    const std::string head = std::string(kGlslHead) + defines;
    GLuint vs = compile(GL_VERTEX_SHADER, head + kVertexShader, error_);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, head + kFragmentShader, error_);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // The shaders are still attached here, so GL only marks them now and frees them together with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(p.id, GLsizei(log.size()), nullptr, log.data());
        error_ = std::string("shader link: ") + log.data();
        // The program's id stays set after a failed link. program() goes by the failed flag, and
        // the destructor deletes the id with the others.
        return false;
    }
    // A uniform that this variant lacks, or that the compiler dropped, gets location -1, and GL
    // ignores a value set there. That is why useProgram and setMaterial can set the same list for
    // every variant.
    p.view = glGetUniformLocation(p.id, "uView");
    p.proj = glGetUniformLocation(p.id, "uProj");
    p.color = glGetUniformLocation(p.id, "uColor");
    p.tex = glGetUniformLocation(p.id, "uTex");
    p.toLight = glGetUniformLocation(p.id, "uToLight");
    p.lightColor = glGetUniformLocation(p.id, "uLightColor");
    p.ambient = glGetUniformLocation(p.id, "uAmbient");
    p.fogColor = glGetUniformLocation(p.id, "uFogColor");
    p.fogRange = glGetUniformLocation(p.id, "uFogRange");
    p.qOffset = glGetUniformLocation(p.id, "uQOffset");
    p.invDist = glGetUniformLocation(p.id, "uInvDist");
    p.cutoff = glGetUniformLocation(p.id, "uCutoff");
    p.emission = glGetUniformLocation(p.id, "uEmission");
    p.noFog = glGetUniformLocation(p.id, "uNoFog");
    return true;
}

// Builds program i and draws one triangle without area with it, so that the driver's work for a
// first use happens now and not in the middle of a frame. An index out of range is ignored. The GL
// state it touches matters to later drawing, so it ends by unbinding the vertex array and
// switching depth test, culling and blending off.
void GlRenderer::warm(size_t i, const Material& cutOut) {
    if (i >= programs_.size() || !ok()) return;
    // Numbered as program() numbers them.
    const bool smooth = (i & 4) != 0, cutout = (i & 2) != 0, textured = (i & 1) != 0;
    // Smooth meshes (lit per pixel) stand only on the menu's stage, which builds their programs
    // itself before any run: their code is not made again here, where it would only take memory.
    if (smooth) return;
    // A cut-out program is worth building only if the given material would use it. With a cutoff
    // above 0 and a picture that is number 3, so a call for number 2 returns here.
    if (cutout && programIndex(kindOf(cutOut), cutOut.GetFloat("_Cutoff") > 0, bool(cutOut.mainTexture), false) != i) return;
    const Kind kind = Kind::Lit;  // the program is the same for every kind
    const std::shared_ptr<Texture>& picture = cutOut.mainTexture;
    const Program* p = program(kind, cutout, textured, smooth);
    if (!warmMesh_) {
        warmMesh_ = std::make_shared<Mesh>();
        warmMesh_->vertices = {Vector3(0), Vector3(0), Vector3(0)};  // no area: no pixel is touched
        warmMesh_->indices = {0, 1, 2};
        warmMesh_->name = "warm-up";
    }
    // Fetched before any binding below, because an upload inside mesh() binds buffers of its own
    // and leaves no vertex array bound.
    const GpuMesh* m = mesh(warmMesh_);
    if (!p || !m) return;
    if (!warmInstance_) {
        // One instance with identity matrices, kept in its own buffer so that warming up does not
        // depend on what drawScene has put in the shared one.
        Instance one{};
        const glm::mat4 identity(1);
        const glm::mat3 normal(1);
        std::memcpy(one.model, glm::value_ptr(identity), sizeof(one.model));
        std::memcpy(one.normal, glm::value_ptr(normal), sizeof(one.normal));
        glGenBuffers(1, &warmInstance_);
        glBindBuffer(GL_ARRAY_BUFFER, warmInstance_);
        glBufferData(GL_ARRAY_BUFFER, sizeof(one), &one, GL_STATIC_DRAW);
    }
    glBindVertexArray(m->vao);
    // An attribute pointer refers to the buffer bound to this target when it is set, so the bind
    // must precede the loops below.
    glBindBuffer(GL_ARRAY_BUFFER, warmInstance_);
    const auto stride = GLsizei(sizeof(Instance));
    // A matrix attribute takes one location per column: 4 to 7 for the model matrix, 8 to 10 for
    // the normal matrix.
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Instance, model) + sizeof(float) * 4 * k));
    for (GLuint k = 0; k < 3; ++k)
        glVertexAttribPointer(8 + k, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Instance, normal) + sizeof(float) * 3 * k));
    const Material plain("lit");
    useProgram(*p, glm::mat4(1), glm::mat4(1));
    // If a textured program is warmed without a picture at hand, texture() answers with the white
    // texel, so something is bound to sample from in either case.
    setMaterial(*p, kind, plain, textured ? texture(picture) : white_);
    // As drawScene draws: opaque first, then (but for a cut-out program) blended over it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, 1);
    if (!cutout) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, 1);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

// Sets the names to 0 after deleting them, so that mesh() sees an empty entry and a second release
// deletes nothing.
void GlRenderer::release(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m.vao = m.vbo = m.ibo = 0;
}

// Returns the GPU copy of a mesh, uploading it when it is new or its version has changed, or null
// when it cannot be drawn. Code that edits a mesh's arrays must therefore also change its version,
// or the old copy goes on being drawn.
const GlRenderer::GpuMesh* GlRenderer::mesh(const std::shared_ptr<Mesh>& src) {
    GpuMesh& g = meshes_[src.get()];
    // The map is keyed by address, and a new mesh may be allocated where an old one was freed. The
    // weak pointer tells the two apart, and the old buffers are then dropped.
    if (g.vao && g.source.lock() != src) {
        release(g);
        g = {};
    }
    if (g.vao && g.version == src->version) {
        // An entry with no indices marks a mesh already refused in this version, so it is skipped
        // without checking its indices again.
        if (g.indexCount == 0) return nullptr;
        if (src->releaseData && !g.releaseChecked) releaseData(g, *src);
        return &g;
    }

    g.source = src;
    g.version = src->version;
    const size_t n = src->vertices.size();
    // Indices past the vertices would read outside the buffer: such a mesh is not drawn.
    const size_t usable = src->indices.size() - src->indices.size() % 3;
    const bool inRange = std::all_of(src->indices.begin(), src->indices.begin() + long(usable),
                                     [n](std::uint32_t i) { return i < n; });
    // The draw call takes its count as a GLsizei, so a longer index list could not be passed to
    // it.
    if (!inRange || usable == 0 || usable > size_t(std::numeric_limits<GLsizei>::max())) {
        // At most eight of these warnings are printed for the whole renderer, so a mesh rebuilt
        // each frame cannot flood the log.
        if (!inRange && badMeshWarnings_++ < 8)
            std::fprintf(stderr, "lanerun: mesh \"%s\" has indices past its vertices; not drawn\n", src->name.c_str());
        g.indexCount = 0;
        if (!g.vao) glGenVertexArrays(1, &g.vao);  // remembers the version, so the warning comes once
        return nullptr;
    }

    std::vector<Vertex> vs(n);
    // Start values that any real position replaces. There is at least one vertex here, since a
    // usable index below n has been found.
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (size_t i = 0; i < n; ++i) {
        const Vector3 p = src->vertices[i];
        // Normals, texture coordinates and colours may be missing or short. The gaps are filled
        // with an upward normal, a zero coordinate and white, which leaves the material's colour
        // as it is.
        const Vector3 nr = i < src->normals.size() ? src->normals[i] : Vector3(0, 1, 0);
        const Vector2 uv = i < src->uv.size() ? src->uv[i] : Vector2(0);
        const Color c = i < src->colors.size() ? src->colors[i] : Color::white();
        vs[i] = {{p.x, p.y, p.z}, {nr.x, nr.y, nr.z}, {uv.x, uv.y}, {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}};
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The bounding sphere used for culling: the centre and half the diagonal of the bounding box.
    // A box from (0, 0, 0) to (2, 2, 1) has a diagonal of 3, so the radius is 1.5 around (1, 1,
    // 0.5).
    g.center = (lo + hi) * 0.5f;
    g.radius = glm::length(hi - lo) * 0.5f;
    // Flat: the corners of every face share one normal, so the face's light is worked out once.
    auto normal = [&](size_t corner) {
        const float* n = vs[src->indices[corner]].normal;
        return Vector3(n[0], n[1], n[2]);
    };
    g.smooth = false;
    // Stops at the first face whose corners differ. The comparison is exact, so even slightly
    // different normals make the whole mesh smooth and have it lit per pixel.
    for (size_t t = 0; t + 2 < usable && !g.smooth; t += 3)
        g.smooth = normal(t) != normal(t + 1) || normal(t) != normal(t + 2);

    if (!g.vao) glGenVertexArrays(1, &g.vao);
    if (!g.vbo) glGenBuffers(1, &g.vbo);
    if (!g.ibo) glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vs.size() * sizeof(Vertex)), vs.data(), GL_STATIC_DRAW);
    // The vertex array remembers this binding, so it must be made while the array is bound. The
    // draw calls then only need to bind the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(usable * sizeof(std::uint32_t)), src->indices.data(), GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE maps the bytes 0..255 back to 0..1 for the shader.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    // The two instance matrices advance once per instance instead of once per vertex. Only the
    // switches are set here: where the data lies differs from draw to draw and is set by
    // bindInstances.
    for (GLuint a = 4; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // Unbound so that an element buffer bound later by other code does not replace this mesh's
    // own.
    glBindVertexArray(0);
    g.indexCount = GLsizei(usable);
    g.vertexCount = n;
    // Remembers which arrays were really there, so that restoreMeshes does not hand the filled-in
    // defaults back as the mesh's own data.
    g.hadNormals = src->normals.size() == n;
    g.hadUv = src->uv.size() == n;
    g.hadColors = src->colors.size() == n;
    // Reset before releaseData, which sets these flags itself and also reads the counts stored
    // just above.
    g.released = g.releaseChecked = false;
    if (src->releaseData) releaseData(g, *src);
    return &g;
}

// Frees the CPU copy of a mesh that has just been uploaded or was allowed to let go of it since.
void GlRenderer::releaseData(GpuMesh& g, Mesh& m) {
    // Set even when the mesh is refused below, so that the sizes are compared once per upload and
    // not each time mesh() is called.
    g.releaseChecked = true;
#ifndef __EMSCRIPTEN__
    // Only a mesh whose arrays the GPU's copy gives back whole: every index drawn, and each array
    // either full or empty. (WebGL cannot read a buffer back, so the web build keeps the data.)
    const size_t n = g.vertexCount;
    const auto fullOrEmpty = [n](size_t size) { return size == n || size == 0; };
    // A mesh with 7 indices uploaded only 6, so its last one could not be given back and the data
    // stays where it is.
    if (m.indices.size() != size_t(g.indexCount) || m.vertices.size() != n || !fullOrEmpty(m.normals.size()) ||
        !fullOrEmpty(m.uv.size()) || !fullOrEmpty(m.colors.size()))
        return;
    std::vector<Vector3>().swap(m.vertices);
    std::vector<Vector3>().swap(m.normals);
    std::vector<Vector2>().swap(m.uv);
    std::vector<Color>().swap(m.colors);
    std::vector<std::uint32_t>().swap(m.indices);
    g.released = true;
#else
    (void)m;
#endif
}

// The reverse of releaseData: reads the vertex and index buffers back into meshes that outlive
// this renderer, so that another one can upload them.
void GlRenderer::restoreMeshes() {
#ifndef __EMSCRIPTEN__
    for (auto& [_, g] : meshes_) {
        const auto m = g.released && g.vbo ? std::const_pointer_cast<Mesh>(g.source.lock()) : nullptr;
        // A mesh that has changed version, or that holds data again, is newer than the GPU's copy
        // and is left alone.
        if (!m || m->version != g.version || !m->vertices.empty() || !m->indices.empty()) continue;
        // Read through the copy target, which no vertex array remembers.
        std::vector<Vertex> vs(g.vertexCount);
        glBindBuffer(GL_COPY_READ_BUFFER, g.vbo);
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(vs.size() * sizeof(Vertex)), vs.data());
        // Sized before the read, because GL writes straight into the vector's memory.
        m->indices.resize(size_t(g.indexCount));
        glBindBuffer(GL_COPY_READ_BUFFER, g.ibo);
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(m->indices.size() * sizeof(std::uint32_t)), m->indices.data());
        m->vertices.reserve(vs.size());
        for (const Vertex& v : vs) {
            m->vertices.emplace_back(v.pos[0], v.pos[1], v.pos[2]);
            if (g.hadNormals) m->normals.emplace_back(v.normal[0], v.normal[1], v.normal[2]);
            if (g.hadUv) m->uv.emplace_back(v.uv[0], v.uv[1]);
            if (g.hadColors)
                m->colors.push_back({v.color[0] / 255.0f, v.color[1] / 255.0f, v.color[2] / 255.0f, v.color[3] / 255.0f});
        }
        g.released = false;
    }
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
#endif
}

// Points the mesh's instance attributes at the entry numbered first in the shared buffer and
// leaves the vertex array bound for the draw that follows. The start is added to the byte offsets
// because neither OpenGL 3.3 nor ES 3.0 has a core draw call that takes a first instance.
void GlRenderer::bindInstances(const GpuMesh& m, size_t first) {
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = GLsizei(sizeof(Instance));
    const size_t base = first * sizeof(Instance);
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + sizeof(float) * 4 * i));
    for (GLuint i = 0; i < 3; ++i)
        glVertexAttribPointer(8 + i, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, normal) + sizeof(float) * 3 * i));
}

// Makes the program current and sets what stays the same for the whole view: matrices, light and
// fog range. It must run before setMaterial, since glUniform calls act on the current program.
void GlRenderer::useProgram(const Program& p, const glm::mat4& view, const glm::mat4& proj) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.view, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(p.proj, 1, GL_FALSE, glm::value_ptr(proj));
    // Texture unit 0, the one setMaterial binds to.
    glUniform1i(p.tex, 0);
    Vector3 toLight = -RenderSettings::lightDirection;
    // The setting points the way the light travels, while the shader wants the way towards it. A
    // direction of no length would turn into NaN when normalized, so light from straight above
    // takes its place.
    toLight = glm::length(toLight) > 1e-6f ? glm::normalize(toLight) : Vector3(0, 1, 0);
    glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
    const Color& lc = RenderSettings::lightColor;
    const Color& am = RenderSettings::ambient;
    glUniform3f(p.lightColor, lc.r, lc.g, lc.b);
    glUniform3f(p.ambient, am.r, am.g, am.b);
    const float span = RenderSettings::fogEnd - RenderSettings::fogStart;
    // Passed as start and reciprocal, so the shader needs no division. With fog from 20 to 120 the
    // factor is 0.01, and a depth of 70 gives (70 - 20) * 0.01 = 0.5. A span of zero or less
    // becomes a very steep ramp, in effect a wall of fog at the start.
    glUniform2f(p.fogRange, RenderSettings::fogStart, span > 1e-4f ? 1.0f / span : 1e4f);
}

// Sets everything that depends on the material. The program p must already be current.
void GlRenderer::setMaterial(const Program& p, Kind kind, const Material& m, GLuint tex) {
    glUniform4f(p.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The program keeps its uniforms from one material to the next, whatever their kinds: each is set.
    Color fog = RenderSettings::fogColor;
    bool bend = false;
    Vector4 q(0);
    float dist = 0;
    if (kind == Kind::Curved) {
        // For a curved material this property is the colour it fades to, in place of the scene's
        // fog colour.
        if (m.HasProperty("_Color")) fog = m.GetColor("_Color");
        q = m.GetVector("_QOffset");
        dist = m.GetFloat("_Dist");
        // A distance near zero, or a value that is not finite, means no bend. drawScene makes the
        // same test when it culls, and the two must agree or meshes would be culled by a shape
        // they are not drawn in.
        bend = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(dist) && std::abs(dist) > 1e-6f;
    }
    glUniform2f(p.qOffset, bend ? q.x : 0, bend ? q.y : 0);
    // The shader squares depth over distance. With a distance of 50 and an x offset of -10, a
    // point at depth 100 has k = 2 and moves by -10 * 4 = -40.
    glUniform1f(p.invDist, bend ? 1.0f / dist : 0);
    glUniform4f(p.fogColor, fog.r, fog.g, fog.b, fog.a);
    // All default to 0, which cuts nothing, lights as usual and fogs as usual. Unlit materials take
    // no light: full emission.
    const float cutoff = m.GetFloat("_Cutoff"), emission = m.GetFloat("_Emission");
    const bool unlit = kind == Kind::Unlit || kind == Kind::Transparent;
    glUniform1f(p.cutoff, std::isfinite(cutoff) ? cutoff : 0);
    // A clamp does not remove a NaN, so values that are not finite are replaced by 0 first. The
    // fog switch below is handled the same way.
    glUniform1f(p.emission, unlit ? 1.0f : std::isfinite(emission) ? std::clamp(emission, 0.0f, 1.0f) : 0);
    const float noFog = m.GetFloat("_NoFog");
    glUniform1f(p.noFog, std::isfinite(noFog) ? std::clamp(noFog, 0.0f, 1.0f) : 0);
}

// Draws one frame of the main camera's view. Without a camera the screen is cleared to black and
// nothing more is done.
void GlRenderer::drawScene(const Scene& scene, int width, int height) {
    // A minimized window can have no size, and the aspect ratio below divides by the height.
    width = std::max(width, 1);
    height = std::max(height, 1);
    glViewport(0, 0, width, height);
    const Camera* cam = Camera::main();
    const Color bg = cam ? cam->background : Color::black();
    glClearColor(bg.r, bg.g, bg.b, 1);
    // Clearing the depth buffer obeys the depth mask, so writing must be on first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam || !ok()) return;

    const GameObject& co = cam->gameObject();
    // Built from position and rotation alone, so a scale on the camera's object has no influence
    // on the view.
    const glm::mat4 camWorld = glm::translate(glm::mat4(1), co.position()) * glm::mat4_cast(glm::normalize(co.rotation()));
    const glm::mat4 view = glm::inverse(camWorld);
    const float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
    // The near plane must lie in front of the camera and the far plane beyond the near one, or the
    // projection would divide by zero.
    const float nearClip = std::max(cam->nearClip, 1e-3f);
    const float farClip = std::max(cam->farClip, nearClip * 1.01f);
    // glm's projection looks along -z while view space here has z pointing into the scene, so z is
    // flipped first.
    const glm::mat4 proj = glm::perspective(glm::radians(fov), float(width) / float(height), nearClip, farClip) *
                           glm::scale(glm::mat4(1), Vector3(1, 1, -1));
    if (!finite(view) || !finite(proj)) return;

    // Frustum planes of view space, from the projection's rows.
    const glm::mat4 pt = glm::transpose(proj);
    // A point is inside where -w <= x <= w, and likewise for y and z. Each such condition is a sum
    // or difference of two rows: row 3 plus row 0 gives w + x, which is at least 0 inside the left
    // edge.
    std::array<glm::vec4, 6> planes = {pt[3] + pt[0], pt[3] - pt[0], pt[3] + pt[1],
                                       pt[3] - pt[1], pt[3] + pt[2], pt[3] - pt[2]};
    // Scaled to a unit normal, so that a plane's value is a true distance and can be compared with
    // a radius.
    for (auto& pl : planes) pl /= glm::length(Vector3(pl));

    opaque_.clear();
    transparent_.clear();
    for (const Component* c : scene.components()) {
        const auto* r = dynamic_cast<const MeshRenderer*>(c);
        if (!r || !r->isLive() || !r->mesh || !r->material || pendingDestroy(r->gameObject())) continue;
        // May upload the mesh at this point, so a mesh first used in this frame is drawn in this
        // frame.
        const GpuMesh* gm = mesh(r->mesh);
        if (!gm) continue;
        const Material& mat = *r->material;
        const Kind kind = kindOf(mat);

        const glm::mat4 model = r->gameObject().localToWorld();
        const float det = glm::determinant(glm::mat3(model));
        // A transform that flattens the mesh has no inverse, and the normal matrix needs one.
        // Written as a negation, the test also catches a NaN.
        if (!(std::abs(det) > 1e-12f) || !finite(model)) continue;
        // The largest of the three axis scales keeps the sphere around the whole mesh: with scales
        // 1, 3 and 2, a radius of 1.5 becomes 4.5.
        const float scale = std::max(
            {glm::length(Vector3(model[0])), glm::length(Vector3(model[1])), glm::length(Vector3(model[2]))});
        Vector3 center = Vector3(view * model * glm::vec4(gm->center, 1));
        float radius = gm->radius * scale;
        if (kind == Kind::Curved) {
            // The sphere moves with the bend of its centre and grows by how much the bend
            // changes across its depth.
            const Vector4 q = mat.GetVector("_QOffset");
            const float dist = mat.GetFloat("_Dist");
            if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(dist) && std::abs(dist) > 1e-6f) {
                const float k = center.z / dist;
                const float qlen = glm::length(Vector2(q));
                center.x += q.x * k * k;
                center.y += q.y * k * k;
                // This is the difference between the bend at the far side and at the centre. With
                // offset length 5, distance 10, depth 10 and radius 1, the growth is 5 * (20 + 1)
                // / 100 = 1.05, just as 5 * 1.21 exceeds 5 * 1.
                radius += qlen * (2 * std::abs(center.z) * radius + radius * radius) / (dist * dist);
            }
        }
        bool visible = true;
        for (const auto& pl : planes)
            if (glm::dot(Vector3(pl), center) + pl.w < -radius) {
                visible = false;
                break;
            }
        if (!visible) continue;
        const float cutoff = mat.GetFloat("_Cutoff");
        const GLuint tex = texture(mat.mainTexture);
        // A negative determinant means the transform mirrors the mesh. Drawing with the white
        // texel counts as untextured, which picks the cheaper program. The centre's depth orders
        // transparent draws, and the nearest depth of the sphere orders opaque ones.
        Draw d{kind, det<0, mat.backdrop, cutoff> 0, tex != white_, &mat, gm, tex, center.z, center.z - radius, model};
        (kind == Kind::Transparent ? transparent_ : opaque_).push_back(d);
    }

    // Opaque draws of the same mesh, material, texture and winding become one instanced draw, its
    // instances nearest first. The draws go out nearest first too, so that what is hidden behind
    // them fails the depth test before it is shaded: first those that never discard, then the
    // cut-out ones (a discard costs the early depth test), then the backdrops behind everything.
    std::sort(opaque_.begin(), opaque_.end(), [](const Draw& a, const Draw& b) {
        // The keys before the last bring equal draws next to each other, which the batching below
        // relies on. The pointers among them serve only to group, and their order means nothing.
        return std::tie(a.backdrop, a.cutout, a.kind, a.material, a.texture, a.mesh, a.mirrored, a.nearDepth) <
               std::tie(b.backdrop, b.cutout, b.kind, b.material, b.texture, b.mesh, b.mirrored, b.nearDepth);
    });
    batches_.clear();
    for (size_t a = 0; a < opaque_.size();) {
        const Draw& d = opaque_[a];
        size_t b = a + 1;
        // Backdrop and cutout need no test here: both come from the material, so equal materials
        // have them equal.
        while (b < opaque_.size() && opaque_[b].kind == d.kind && opaque_[b].material == d.material &&
               opaque_[b].texture == d.texture && opaque_[b].mesh == d.mesh && opaque_[b].mirrored == d.mirrored)
            ++b;
        batches_.push_back({a, b});
        a = b;
    }
    // A batch's first draw is its nearest one, so it stands for the whole batch.
    std::stable_sort(batches_.begin(), batches_.end(), [this](const Batch& x, const Batch& y) {
        const Draw &a = opaque_[x.first], &b = opaque_[y.first];
        return std::tie(a.backdrop, a.cutout, a.nearDepth) < std::tie(b.backdrop, b.cutout, b.nearDepth);
    });
    // By centre depth, farthest first. The stable sort keeps the scene's order for equal depths,
    // so overlapping meshes do not swap places from frame to frame.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Draw& a, const Draw& b) { return a.depth > b.depth; });

    // Filled after all sorting, opaque draws first. An opaque draw's index is thus its instance
    // index too, and transparent draw k sits at opaque_.size() + k.
    instances_.resize(opaque_.size() + transparent_.size());
    size_t i = 0;
    for (const auto* list : {&opaque_, &transparent_})
        for (const Draw& d : *list) {
            Instance& in = instances_[i++];
            std::memcpy(in.model, glm::value_ptr(d.model), sizeof(in.model));
            // The inverse transpose keeps normals perpendicular to their faces under uneven
            // scaling: a scale of (2, 1, 1) gives (0.5, 1, 1). The shader normalizes the result.
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
            std::memcpy(in.normal, glm::value_ptr(nm), sizeof(in.normal));
        }
    if (instances_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = instances_.size() * sizeof(Instance);
    if (bytes > instanceCapacity_) {
        // Grows at least twofold, so that a slowly growing scene does not enlarge the buffer every
        // frame: with 1000 bytes held and 1200 needed, it becomes 2000.
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Fresh storage of the same size lets the driver keep the old one for draws still under
        // way, so the write below need not wait for them.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances_.data());

    // Opaque: one instanced draw per run of equal mesh, material, texture and winding.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // What is set at the moment, so that neighbouring batches sharing a program or material skip
    // the calls. This holds only while all changes in these loops go through here.
    const Program* current = nullptr;
    const Material* currentMaterial = nullptr;
    GLuint currentTexture = 0;
    for (const auto [a, b] : batches_) {
        const Draw& d = opaque_[a];
        const Program* pp = program(d.kind, d.cutout, d.textured, d.mesh->smooth);
        if (!pp) continue;
        const Program& p = *pp;
        if (&p != current) {
            useProgram(p, view, proj);
            current = &p;
            // Each program has its own uniforms, so after a switch even the same material must be
            // set again.
            currentMaterial = nullptr;
        }
        if (d.material != currentMaterial || d.texture != currentTexture) {
            setMaterial(p, d.kind, *d.material, d.texture);
            currentMaterial = d.material;
            currentTexture = d.texture;
        }
        // Seen from the camera, front faces wind clockwise; a mirroring transform turns that round.
        glFrontFace(d.mirrored ? GL_CCW : GL_CW);
        bindInstances(*d.mesh, a);
        // One call draws instances a up to but not including b.
        glDrawElementsInstanced(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b - a));
        ++drawCalls_;
    }

    // Transparent: back to front, blended over what is there, both faces, no depth writes.
    if (!transparent_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        // Forces useProgram for the first draw, which in turn makes its material be set.
        current = nullptr;
        for (size_t k = 0; k < transparent_.size(); ++k) {
            const Draw& d = transparent_[k];
            // Transparent meshes share the plain flat programs. setMaterial still gets the draw's
            // own kind, and for that it sets full emission, so they take no light.
            const Program* p = program(Kind::Unlit, false, d.textured, false);
            if (!p) continue;
            if (p != current) {
                useProgram(*p, view, proj);
                current = p;
                currentMaterial = nullptr;
            }
            if (d.material != currentMaterial || d.texture != currentTexture) {
                setMaterial(*p, d.kind, *d.material, d.texture);
                currentMaterial = d.material;
                currentTexture = d.texture;
            }
            bindInstances(*d.mesh, opaque_.size() + k);
            // One instance per call, as grouping equal meshes would break the order from back to
            // front.
            glDrawElementsInstanced(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr, 1);
            ++drawCalls_;
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

// Frees the GPU copies whose mesh or texture no longer exists. Without it their entries would stay
// until the address is used again or the renderer ends. The warm-up mesh is held by the renderer
// itself, so its entry stays.
void GlRenderer::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            release(it->second);
            // Erasing makes the iterator invalid, so the loop goes on from the one erase returns.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}
