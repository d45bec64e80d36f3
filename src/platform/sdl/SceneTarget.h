// src/platform/sdl/SceneTarget.h: the 3D scene drawn below the size of the picture it goes into,
// into a smaller picture of its own that the UI renderer stretches over the target. The desktop
// window and the web page's canvas both draw their scene through it (the render scale).
#pragma once

class GlRenderer;
class Scene;
class UiRenderer;

class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget() { drop(); }  // with the GL context current
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Draws the scene into the framebuffer `target` of width x height at `scale` of its size: at full
    // size straight into it, below into this picture, stretched over the target (unfiltered at a
    // whole share of its size). Leaves `target` bound.
    void draw(GlRenderer& gl, UiRenderer& ui, const Scene& scene, unsigned target, int width, int height, double scale);
    // The framebuffer the scene was last drawn into (0 when that was the target itself).
    unsigned framebuffer() const { return fbo_; }
    void drop();

private:
    bool make(int width, int height);

    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};
