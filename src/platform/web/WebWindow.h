// src/platform/web/WebWindow.h: the game's canvas in a web page: SDL2 on emscripten with a WebGL2
// context, the same renderers as the desktop window, and one frame per call from the browser's
// frame callback in place of the desktop's blocking loop.
#pragma once

#include "platform/core/FrameTiming.h"

#include <functional>
#include <memory>
#include <string>

class Engine;
class GlRenderer;
class PointerMapper;
class SceneTarget;
class SdlAudio;
class TextCache;
class UiRenderer;
struct SDL_Window;

class WebWindow {
public:
    // The canvas's window, or nothing and the reason (no WebGL2).
    static std::unique_ptr<WebWindow> open(std::string& error);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // The engine draws into the canvas, plays its sound here and opens addresses in a new tab.
    void attach(Engine& engine);
    // One frame: the page's input, the game's step at the real frame time (drawing included), sound.
    // The browser shows the picture when the frame callback returns.
    void frame(Engine& engine);
    // Called once the frame's input is in, before the step: the frame time to step the engine by
    // (a replay shown on screen runs at its own frames' times); the measured one without it.
    std::function<float(float dt)> stepTime;

    // A point of the game's screen (drawing pixels, y up) in the canvas's CSS pixels (y down).
    void toCss(float x, float y, double& cssX, double& cssY) const;
    long long frames() const { return frames_; }
    // The time of the newest pointer event a frame has taken (ms on the page's clock), 0 before any.
    double pointerAt() const { return pointerAt_; }

    // The 3D scene's scale of the canvas: chosen from the frame times between one and two pixels a
    // CSS pixel (the UI is drawn at the canvas's full pixel ratio), or fixed there (above 0).
    void setRenderScale(double fixed);
    double renderScale() const { return scale_.scale(); }

private:
    WebWindow() = default;
    void pumpEvents();
    void takePagePointer(int cssWidth, int cssHeight, int drawWidth, int drawHeight);
    void drawableSize(int& width, int& height) const;
    void drawFrame(Engine& engine);
    // A frame's callback that started at `start` (ms): its work and interval choose the render scale.
    void timeFrame(double start);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> gl_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<PointerMapper> pointer_;
    SdlAudio* sound_ = nullptr;  // owned by the engine
    double last_ = 0;
    long long frames_ = 0;
    double pointerAt_ = 0;
    std::unique_ptr<SceneTarget> sceneTarget_;
    RenderScaleController scale_;
    double lastStartMs_ = -1;
};
