// src/platform/sdl/GlRenderer.h: draws the scene's mesh renderers with OpenGL 3.3 core.
//
// Meshes and textures go to the GPU once and again when their version changes; the caches hold
// them by the shared object they came from. Opaque draws of the same mesh and material become one
// instanced draw; transparent ones are drawn back to front after them. Needs a current GL context.
#pragma once

#include "platform/runtime/Render.h"

#include "platform/sdl/GlApi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Scene;

// The next smaller mipmap level (nw x nh) of an RGBA picture of w x h, filtered linearly.
void halfSize(const std::vector<std::uint8_t>& src, int w, int h, std::vector<std::uint8_t>& dst, int nw, int nh);

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False (and a message) when the shaders did not build.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Clears the bound framebuffer to the camera's background and draws every live mesh renderer.
    void drawScene(const Scene& scene, int width, int height);

    // The GL texture of a texture made in code (uploaded on first use and on a version change);
    // a white texel for nothing or for pixels that do not match the size. A texture that allows it
    // (`releasePixels`) lets go of its pixels once uploaded; they come back when this renderer
    // closes while the texture lives on.
    GLuint texture(const std::shared_ptr<Texture>& tex);
    GLuint whiteTexture() const { return white_; }
    // True when the texture, as texture() last uploaded it, lets nothing through: every pixel's
    // alpha is full. False for one not uploaded (or changed since).
    bool opaque(const std::shared_ptr<Texture>& tex) const;

    // Draw calls since the last resetCounters, including those counted by the UI through countDraw.
    int drawCalls() const { return drawCalls_; }
    void countDraw() { ++drawCalls_; }
    void resetCounters() { drawCalls_ = 0; }
    // Drops GPU copies of meshes and textures that nothing holds any more.
    void sweep();
    // Builds program `index` (0 up to kProgramCount) and has the driver make its code for the states
    // the scene is drawn in (opaque and, but for a cut-out one, blended; sampling `cutOut`'s picture)
    // in the bound framebuffer, by drawing a triangle that covers no pixel: a software driver
    // compiles that code when a program is first drawn with in a state and a framebuffer format,
    // which the first frame of new content otherwise waits for. A cut-out program serves only
    // materials cut out like `cutOut` (the caller's content has that one); the others are left to
    // be built if ever drawn, as each program's code takes a megabyte or more.
    void warm(size_t index, const Material& cutOut);
    static constexpr size_t kProgramCount = 8;
    // The 3D programs built so far (one failed to build counts too).
    size_t programsBuilt() const;

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        Vector3 center{0};
        float radius = 0;
        bool smooth = false;  // some face's corners have different normals: lit per pixel
        // The mesh's data was let go (`releaseData`): only the GPU holds it. What it had, to give
        // back the same arrays when this renderer closes.
        bool released = false;
        bool releaseChecked = false;  // decided for this upload, once rather than at every draw
        size_t vertexCount = 0;
        bool hadNormals = false, hadUv = false, hadColors = false;
    };
    struct GpuTexture {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        GLuint id = 0;
        bool released = false;  // the texture's pixels were let go: only the GPU holds them
        bool opaque = false;    // every pixel's alpha is full
    };
    struct Program {
        GLuint id = 0;
        GLint view = -1, proj = -1, color = -1, tex = -1, toLight = -1, lightColor = -1, ambient = -1;
        GLint fogColor = -1, fogRange = -1, qOffset = -1, invDist = -1, cutoff = -1, emission = -1, noFog = -1;
        bool failed = false;
    };
    enum class Kind : std::uint8_t { Lit, Unlit, Curved, Transparent };
    static Kind kindOf(const Material& m);
    // The slot of programs_ a program is kept in.
    static size_t programIndex(Kind kind, bool cutout, bool textured, bool smooth);
    struct Draw {
        Kind kind;
        bool mirrored;  // negative determinant: the winding flips
        bool backdrop;  // drawn after the other opaque objects
        bool cutout;    // "_Cutoff" above 0: drawn by a program that discards
        bool textured;  // a texture of its own (else the white texel: drawn without sampling)
        const Material* material;
        const GpuMesh* mesh;
        GLuint texture;
        float depth;      // of the centre, along the view
        float nearDepth;  // of the nearest point of the bounding sphere
        glm::mat4 model;
    };
    struct Batch {
        size_t first, end;  // opaque draws [first, end): one instanced draw
    };
    struct Instance {
        float model[16];
        float normal[9];
    };

    const GpuMesh* mesh(const std::shared_ptr<Mesh>& m);
    bool buildProgram(Program& p, const char* defines);
    // The program of a kind of material (built on first use); nothing when it does not build.
    const Program* program(Kind kind, bool cutout, bool textured, bool smooth);
    void useProgram(const Program& p, const glm::mat4& view, const glm::mat4& proj);
    void setMaterial(const Program& p, Kind kind, const Material& m, GLuint texture);
    void bindInstances(const GpuMesh& m, size_t firstInstance);
    static void release(GpuMesh& m);
    // Reads the released pixels of the textures still alive back from the GPU.
    void restorePixels();
    // Lets go of an uploaded mesh's data where it allows, and puts it back from the GPU's copy.
    static void releaseData(GpuMesh& g, Mesh& m);
    void restoreMeshes();

    std::string error_;
    bool started_ = false;  // past the constructor's check of the driver
    // For every kind of material (unlit, lit, curved): lit per vertex or (smooth meshes) per pixel,
    // cutting out by "_Cutoff" or not, sampling a texture or not.
    std::array<Program, kProgramCount> programs_;
    GLuint white_ = 0;
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::vector<Draw> opaque_, transparent_;
    std::vector<Batch> batches_;
    std::vector<Instance> instances_;
    int drawCalls_ = 0;
    int badMeshWarnings_ = 0;
    std::shared_ptr<Mesh> warmMesh_;
    GLuint warmInstance_ = 0;
};
