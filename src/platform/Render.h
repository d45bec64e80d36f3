// src/platform/Render.h: what the renderer draws: meshes, materials, textures, sprites, renderers, camera.
#pragma once

#include "platform/GameObject.h"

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
    static std::shared_ptr<Texture> make(std::string name, int w, int h, Color fill = Color::white());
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
};

struct Mesh {
    std::string name;
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;  // optional, per vertex
    std::vector<std::uint32_t> indices;
    std::uint64_t version = 1;

    // Centred on the origin.
    static std::shared_ptr<Mesh> box(Vector3 size = {1, 1, 1});
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1, int segments = 16);
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 16, int rings = 10);
    // In the XY plane, facing -Z (towards a camera looking along +Z).
    static std::shared_ptr<Mesh> quad(Vector2 size = {1, 1});
    // Appends another mesh moved by `offset` (for building one mesh from parts).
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
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
        : mesh(std::move(mesh)), material(std::move(material)) {}
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f, farClip = 400;
    Color background{0.55f, 0.75f, 0.95f, 1};
    ~Camera() override;
    // The camera that draws the scene: the first live one.
    static Camera* main();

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
