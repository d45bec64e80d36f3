// src/platform/runtime/Render.h: what the renderer draws: meshes, materials, textures, sprites, renderers, camera.
//
// The world is left-handed, as the game's content assumes: seen by a camera looking along +Z with +Y
// up, +X is to the right. Front faces wind clockwise as seen from the front, and uv (0, 0) is the
// texture's bottom-left corner as seen from the front. Camera::viewMatrix and projectionMatrix give
// the GL matrices that show it that way (the view mirrors z, so a backend culls counter-clockwise
// faces in GL's window space).
#pragma once

#include "platform/runtime/GameObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// RGBA8 pixels made in code; row 0 is the bottom row.
struct Texture {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
    bool smooth = true;                // linear filtering
    std::uint64_t version = 1;         // bump after changing pixels so the renderer uploads again
    // Painted once and never read again: a window's renderer may drop `pixels` once the GPU holds
    // them, and puts them back when it closes. Set it only where no other thread reads them.
    bool releasePixels = false;
    static std::shared_ptr<Texture> make(std::string name, int w, int h, Color fill = Color::white());
    // From RGBA8 pixels, row 0 at the bottom; missing pixels read as transparent, extra ones are dropped.
    static std::shared_ptr<Texture> fromPixels(std::string name, int w, int h, std::vector<std::uint8_t> rgba);
    void setPixel(int x, int y, Color c);
    Color getPixel(int x, int y) const;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100);
    // The rectangle as texture coordinates (0..1 each way, y up), clipped to the texture;
    // the whole 0..1 square without a texture.
    Rect uvRect() const;
};

struct Mesh {
    std::string name;
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;  // optional, per vertex
    std::vector<std::uint32_t> indices;
    std::uint64_t version = 1;
    // Built once and never read again: a window's renderer may drop the vertex data once the GPU
    // holds it, and puts it back (colours to the nearest 1/255) when it closes. Set it only where
    // no other code reads the mesh after its first draw.
    bool releaseData = false;

    // Centred on the origin.
    static std::shared_ptr<Mesh> box(Vector3 size = {1, 1, 1});
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1, int segments = 16);
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 16, int rings = 10);
    // In the XY plane, facing -Z (towards a camera looking along +Z).
    static std::shared_ptr<Mesh> quad(Vector2 size = {1, 1});
    // Appends another mesh placed by `transform` (for building one mesh from parts). A transform
    // that mirrors (an odd number of negative scales) turns the appended faces inside out.
    void append(const Mesh& other, const glm::mat4& transform);
};

// Named shader parameters and a main texture. Shaders: "lit", "unlit", "transparent", "curved"
// (the track's bending shader, which reads "_QOffset", "_Dist" and "_Color").
class Material {
public:
    explicit Material(std::string shader = "lit", Color color = Color::white()) : shader(std::move(shader)), color(color) {}
    std::string shader;
    Color color;
    std::shared_ptr<Texture> mainTexture;
    // Drawn after every other opaque object, where the depth test leaves it only what they do not
    // cover: a sky behind everything then costs no more than the pixels it shows.
    bool backdrop = false;

    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetVector(const std::string& name, Vector4 v) { vectors_[name] = v; }
    Vector4 GetVector(const std::string& name) const;
    void SetColor(const std::string& name, Color c) { colors_[name] = c; }
    Color GetColor(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

private:
    std::map<std::string, float> floats_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, Color> colors_;
};

// Draws a mesh with a material at its object's placement. Disabling it switches the drawing off.
// The material may be shared: a change to it shows on every renderer that draws with it.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
        : mesh(std::move(mesh)), material(std::move(material)) {}
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;

    // This renderer's own material: on first use a copy of the shared one replaces it, so that
    // changes show on this renderer alone.
    Material& ownMaterial();
    // Lays a texture on this renderer alone (a skin), through its own material.
    void setMainTexture(std::shared_ptr<Texture> texture) { ownMaterial().mainTexture = std::move(texture); }

private:
    std::shared_ptr<Material> own_;  // the copy ownMaterial made, while `material` still points at it
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f, farClip = 400;
    Color background{0.55f, 0.75f, 0.95f, 1};
    // The camera that draws the scene: the first live one.
    static Camera* main();

    // World to GL eye space: the camera's object looks along its own +Z with +Y up and +X to the
    // right (its scale is ignored).
    glm::mat4 viewMatrix() const;
    // Eye space to GL clip space for a viewport of that width over height.
    glm::mat4 projectionMatrix(float aspect) const;
    // A world point to screen pixels (y up) on a screen of that size; z is the distance in front of
    // the camera (negative behind it).
    Vector3 worldToScreenPoint(const Vector3& world, Vector2 screenSize) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Scene-wide light and fog, set by the scene builders.
struct RenderSettings {
    static inline Vector3 lightDirection{-0.4f, -1.0f, 0.5f};
    static inline Color lightColor{1, 0.97f, 0.9f, 1};
    static inline Color ambient{0.45f, 0.48f, 0.55f, 1};
    static inline Color fogColor{0.7f, 0.82f, 0.95f, 1};
    static inline float fogStart = 60, fogEnd = 160;
};
