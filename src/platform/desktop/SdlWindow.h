// src/platform/desktop/SdlWindow.h: the game's window: an SDL2 window with an OpenGL 3.3 core context.
//
// play runs the frame loop at the real frame time until the window closes or the game quits;
// shot runs a fixed frame clock and writes what the window shows as a PNG. The lower-level calls
// (attach, pumpEvents, present, readPixels) are there for tools, tests and benchmarks that run
// their own loop.
#pragma once

#include "platform/core/FrameTiming.h"
#include "platform/sdl/SceneTarget.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Engine;
class GameObject;
class GlRenderer;
class Material;
class PointerMapper;
class Scene;
class TextCache;
class UiRenderer;
struct Texture;
struct SDL_Window;

// How the window keeps and reports time (`--frame-log`, `--max-fps`, `--render-scale`).
struct FrameConfig {
    std::string frameLog;    // CSV file of every presented frame's times; empty: none
    int maxFps = 0;          // 0: the game's target frame rate, at most the display's
    double renderScale = 0;  // 0: chosen from the frame times; else the 3D scene's fixed scale
};

struct WindowConfig {
    std::string title = "Lanerun";
    int width = 540, height = 960;
    bool fullscreen = false;
    FrameConfig frames;
};

struct ShotPlan {
    int width = 540, height = 960;  // of the picture
    std::string out = "shot.png";
    // Runs the next frame; false once there is none left to run (a session with its own clock and
    // scripts). Unset: `frames` frames of exactly 1 / fps seconds.
    std::function<bool()> next;
    long long frames = 180;
    double fps = 60;
    FrameConfig timing;  // the log has a row for every frame run; the scale is fixed (1 unless given)
};

class SdlWindow {
public:
    // The window, or nothing and the reason (no display, no OpenGL 3.3).
    static std::unique_ptr<SdlWindow> open(const WindowConfig& config, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Plays the engine's current scene with sound; returns the exit status.
    int play(Engine& engine);
    // Called by play before each frame's step with that frame's time, after the window's events have
    // reached the game's input (the autoplay demo and the session recording use it).
    std::function<void(float dt)> beforeStep;
    // Called after beforeStep: the frame time to step the engine by (a replay shown on screen runs
    // at its own frames' times); the measured one without it.
    std::function<float(float dt)> stepTime;
    // Runs the plan's frames and writes the picture at their end as a plan.width x plan.height PNG.
    bool shot(Engine& engine, const ShotPlan& plan, std::string& error);
    // Opens a window of the plan's size and takes the shot in it.
    static bool takeShot(Engine& engine, const ShotPlan& plan, std::string& error);
    // The window's frame timing; false and a message when the frame log cannot be written.
    bool setFrameConfig(const FrameConfig& config, std::string& error);

    // The engine draws into this window on every frame (or into an offscreen picture of the
    // given size), opens addresses on the desktop and sees the drawing size as its screen.
    void attach(Engine& engine, int offscreenWidth = 0, int offscreenHeight = 0);
    void detach(Engine& engine);
    // Has the driver make the code of the next of the 3D programs for the picture the scene is drawn
    // into now (GlRenderer::warm), so that new content's first frame does not wait for it; false once
    // all are made. `cutOut` is the cut-out material the content draws. Call between frames.
    bool warmUp(const Material& cutOut);
    size_t programsBuilt() const;
    // Has the UI make the picture of a hidden tree that covers the window when shown (a loading
    // screen), so that its first frame finds it made (UiRenderer::prepareCover). Call between frames,
    // again every few seconds while it may be shown.
    bool prepareCover(const Scene& scene, const GameObject& root);
    // Window events into the game's input; false once the window has been closed.
    bool pumpEvents();
    // Whether the window is away from the player (minimised, hidden, or another window has the
    // focus), as the window events so far said; play tells the engine (a shot keeps to its clock).
    bool away() const { return minimised_ || unfocused_; }
    // Sets the screen size the game reads to the drawing size.
    void updateScreen();
    void present();
    // Waits until the drawing sent so far is done (for tools that time the drawing and the swap apart).
    void finish();
    // What was last drawn, RGBA, top row first.
    std::vector<std::uint8_t> readPixels(int& width, int& height);
    bool savePng(const std::string& path, std::string& error);

    void drawFrame(const Scene& scene);
    int lastDrawCalls() const { return lastDrawCalls_; }
    bool overlayVisible() const { return overlay_; }
    void setOverlayVisible(bool on) { overlay_ = on; }
    void drawableSize(int& width, int& height) const;
    // The scale the 3D scene is drawn at (the UI is always drawn at full size).
    double renderScale() const { return scale_.scale(); }

private:
    SdlWindow();
    bool makeOffscreen(int width, int height, std::string& error);
    void dropOffscreen();
    // Finishes the frame just run (it started at `frameStart`, process milliseconds), waits for its
    // deadline on the pace of `periodMs`, hands it to the window system and records its times.
    void presentPaced(double frameStart, double periodMs);
    void noteFrame(const FrameTimes& f);
    // Follows a window event's news of the window being away from the player.
    void noteAway(std::uint8_t event);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> gl_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<PointerMapper> pointer_;
    unsigned fbo_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    int offscreenW_ = 0, offscreenH_ = 0;
    // The 3D scene's own picture, when it is drawn below full size.
    SceneTarget sceneTarget_;
    size_t warmed_ = 0;  // programs warmUp has been through
    bool overlay_ = false;
    bool minimised_ = false, unfocused_ = false;
    int lastDrawCalls_ = 0;
    long long framesDrawn_ = 0;
    // Frame timing: the pace, the log, the overlay's figures (the last two seconds) and the scale.
    FramePacer pacer_;
    FrameStats stats_;
    RenderScaleController scale_;
    std::unique_ptr<std::ofstream> logFile_;
    std::unique_ptr<FrameLog> log_;
    int maxFps_ = 0;
    long long framesPresented_ = 0;
    double lastPresent_ = -1;
    double statsShown_ = -1;
    std::string overlayText_;
};
