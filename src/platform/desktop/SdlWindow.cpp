#include "platform/desktop/SdlWindow.h"

#include "platform/desktop/DesktopOpener.h"
#include "platform/desktop/DriverThreads.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/PointerMapper.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/UiRenderer.h"
#include "platform/sound/Audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// The GL driver and the X libraries keep a few allocations for the life of the process; the leak
// checker of sanitizer builds is told to look past them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa.so\nleak:libGLX.so\nleak:libGL.so\nleak:libX11.so\nleak:libxcb.so\nleak:swrast_dri.so\n"
           "leak:libLLVM\nleak:libgallium\nleak:libdbus-1.so\nleak:libSDL2-2.0.so\nleak:libglapi.so\nleak:libEGL_mesa\n"
           "leak:libasound.so\nleak:libpulse\n";
}

namespace {

constexpr double kMaxFrame = 0.1;  // a longer frame (a stall, a dragged window) counts as this
constexpr double kHiddenFps = 20;  // a hidden window does not need to draw at full speed
constexpr double kOverlayEveryMs = 250;

// The refresh rate of the display the window is on; 0 when it does not say (or says something no
// display runs at, as a virtual X server may).
int displayHz(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate >= 24 && mode.refresh_rate <= 1000 ? mode.refresh_rate : 0;
}

// The GL driver and the sound conversion free blocks of megabytes now and then (frame targets as
// the render scale moves, textures, a song converted for the mixer). After each such free glibc
// raises its threshold for handing blocks to the system to the block's size, and from then on keeps
// blocks up to it in its heap, holes and all: with sound the resident size stayed 25 MB higher,
// and crept up over a session. Fixed thresholds give blocks of a quarter megabyte and more back
// when they are freed.
void keepHeapSteady() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

// Frames between two returns of the heap's free pages to the system.
constexpr long long kTrimEveryFrames = 600;

// Gives the system back the whole free pages inside the heap, not only those at its top: the GL
// driver frees blocks of every size each frame, and what a busy frame took stays with the process.
void releaseFreeHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

SdlWindow::SdlWindow() = default;

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowConfig& config, std::string& error) {
    // Fingers are read as fingers and the mouse as the mouse: neither is made up from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Video and the GL driver stay loaded for the rest of the process once started: windows may
    // come and go (tests do that), and the driver need not be loaded again for each.
    static bool videoUp = false;
    if (!videoUp) {
        keepHeapSteady();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = fmt::format("no display to open a window on ({})", SDL_GetError());
            return nullptr;
        }
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            error = fmt::format("no OpenGL driver: {}", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return nullptr;
        }
        videoUp = true;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(config.width, 1), std::max(config.height, 1), flags);
    if (!w->window_) {
        error = fmt::format("cannot open a window: {}", SDL_GetError());
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError());
        return nullptr;
    }
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL driver offers less than version 3.3";
        return nullptr;
    }
    if (!makeRenderers(w->gl_, w->text_, w->ui_, error)) return nullptr;
    // A software driver's drawing threads, made with the context, each on a core of its own.
    spreadDriverThreads();
    w->pointer_ = std::make_unique<PointerMapper>();
    SDL_GL_SetSwapInterval(1);
    if (!w->setFrameConfig(config.frames, error)) return nullptr;
    return w;
}

bool SdlWindow::setFrameConfig(const FrameConfig& config, std::string& error) {
    log_.reset();
    logFile_.reset();
    if (!config.frameLog.empty()) {
        logFile_ = std::make_unique<std::ofstream>(config.frameLog, std::ios::out | std::ios::trunc);
        if (!*logFile_) {
            error = fmt::format("--frame-log {}: cannot be written", config.frameLog);
            logFile_.reset();
            return false;
        }
        log_ = std::make_unique<FrameLog>(*logFile_);
    }
    maxFps_ = std::max(config.maxFps, 0);
    scale_ = RenderScaleController(config.renderScale);
    return true;
}

SdlWindow::~SdlWindow() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        dropOffscreen();
        sceneTarget_.drop();
        ui_.reset();
        text_.reset();
        gl_.reset();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
}

void SdlWindow::updateScreen() {
    int w = offscreenW_, h = offscreenH_;
    if (!fbo_) drawableSize(w, h);
    Screen::width = w;
    Screen::height = h;
}

bool SdlWindow::makeOffscreen(int width, int height, std::string& error) {
    dropOffscreen();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        error = fmt::format("a picture of {}x{} is larger than the driver draws ({})", width, height, maxSize);
        return false;
    }
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the driver cannot draw an offscreen picture";
        dropOffscreen();
        return false;
    }
    offscreenW_ = width;
    offscreenH_ = height;
    return true;
}

void SdlWindow::dropOffscreen() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    fbo_ = colorBuffer_ = depthBuffer_ = 0;
    offscreenW_ = offscreenH_ = 0;
}

void SdlWindow::attach(Engine& engine, int offscreenWidth, int offscreenHeight) {
    if (offscreenWidth > 0 && offscreenHeight > 0) {
        std::string error;
        if (!makeOffscreen(offscreenWidth, offscreenHeight, error)) std::fprintf(stderr, "lanerun: %s\n", error.c_str());
    }
    engine.render = [this, &engine] { drawFrame(engine.scene()); };
    engine.openUrl = [&engine](const std::string& url) {
        if (!DesktopOpener::open(url) && engine.onOpenUrlFailed) engine.onOpenUrlFailed(url);
    };
    updateScreen();
}

void SdlWindow::detach(Engine& engine) {
    engine.render = nullptr;
    engine.realClock = nullptr;
    engine.openUrl = [&engine](const std::string& url) { engine.openedUrls.push_back(url); };
    dropOffscreen();
}

bool SdlWindow::pumpEvents() {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(dw, dh);
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat) break;
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK)
                down ? Input::keyDown(KeyCode::Escape) : Input::keyUp(KeyCode::Escape);
            if (k == SDLK_F3) {
                down ? Input::keyDown(KeyCode::F3) : Input::keyUp(KeyCode::F3);
                if (down) overlay_ = !overlay_;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The releases would go to another window: end the presses and keys here.
                PointerMapper::feed(pointer_->releaseAll());
                Input::keyUp(KeyCode::Escape);
                Input::keyUp(KeyCode::F3);
            }
            noteAway(e.window.event);
            break;
        case SDL_APP_WILLENTERBACKGROUND: PointerMapper::feed(pointer_->releaseAll()); break;
        default: PointerMapper::feed(pointer_->map(e, {ww, wh}, {dw, dh})); break;
        }
    }
    return open;
}

void SdlWindow::noteAway(std::uint8_t event) {
    switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: unfocused_ = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused_ = false; break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
    default: break;
    }
}

void SdlWindow::drawFrame(const Scene& scene) {
    int w = offscreenW_, h = offscreenH_;
    if (!fbo_) drawableSize(w, h);
    gl_->resetCounters();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Under a UI that covers the whole picture (a loading screen) the 3D scene would not show.
    const bool covered = ui_->gather(scene, w, h);
    // Below full scale the 3D scene is drawn into a smaller picture of its own and stretched over
    // the target; at full scale straight into the target, as it always was. Nothing of it is drawn
    // under a covering UI: its picture is kept for the frames after.
    if (!covered) sceneTarget_.draw(*gl_, *ui_, scene, fbo_, w, h, scale_.scale());
    ui_->drawGathered(true);
    if (overlay_) ui_->drawOverlay(overlayText_, scene, w, h);
    lastDrawCalls_ = gl_->drawCalls();
    text_->endFrame();
    if (++framesDrawn_ % 120 == 0) gl_->sweep();
    if (framesDrawn_ % kTrimEveryFrames == 0) releaseFreeHeap();  // a third of a millisecond
}

void SdlWindow::present() {
    if (fbo_) {
        // The offscreen picture, scaled into the window.
        int dw = 1, dh = 1;
        drawableSize(dw, dh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlitFramebuffer(0, 0, offscreenW_, offscreenH_, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    SDL_GL_SwapWindow(window_);
}

void SdlWindow::finish() { glFinish(); }

size_t SdlWindow::programsBuilt() const { return gl_ ? gl_->programsBuilt() : 0; }

bool SdlWindow::warmUp(const Material& cutOut) {
    if (warmed_ >= GlRenderer::kProgramCount) return false;
    // Into the picture the scene is drawn into now: the driver's code is made for its format.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_.framebuffer() ? sceneTarget_.framebuffer() : fbo_);
    gl_->warm(warmed_, cutOut);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return ++warmed_ < GlRenderer::kProgramCount;
}

bool SdlWindow::prepareCover(const Scene& scene, const GameObject& root) {
    int w = offscreenW_, h = offscreenH_;
    if (!fbo_) drawableSize(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    const bool made = ui_->prepareCover(scene, root, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return made;
}

std::vector<std::uint8_t> SdlWindow::readPixels(int& width, int& height) {
    width = offscreenW_;
    height = offscreenH_;
    if (!fbo_) drawableSize(width, height);
    std::vector<std::uint8_t> rows(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    if (!fbo_) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads bottom row first; a picture file starts at the top. The picture is opaque.
    std::vector<std::uint8_t> out(rows.size());
    const size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y) std::memcpy(&out[size_t(height - 1 - y) * stride], &rows[size_t(y) * stride], stride);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
}

bool SdlWindow::savePng(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px = readPixels(w, h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = fmt::format("cannot hold the picture: {}", SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) error = fmt::format("cannot write {}: {}", path, IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

void SdlWindow::presentPaced(double frameStart, double periodMs) {
    // The picture is finished before the wait, so that it goes out at its deadline and the swap's
    // time is the window system's copy of the finished picture alone.
    glFinish();
    const double drawn = processMillis();
    if (pacer_.waitAfter(drawn, periodMs) > 0) sleepUntilProcessMillis(pacer_.deadline());
    const double woke = processMillis();
    present();
    const double presented = processMillis();
    FrameTimes f;
    f.t = presented;
    f.interval = lastPresent_ < 0 ? 0 : presented - lastPresent_;
    f.work = drawn - frameStart;
    f.swap = presented - woke;
    f.sleep = woke - drawn;
    f.renderScale = scale_.scale();
    lastPresent_ = presented;
    scale_.add(f.work + f.swap, periodMs, presented);
    noteFrame(f);
}

void SdlWindow::noteFrame(const FrameTimes& f) {
    ++framesPresented_;
    if (log_) log_->write(framesPresented_, f);
    stats_.add(f);
    if (statsShown_ >= 0 && f.t - statsShown_ < kOverlayEveryMs) return;
    statsShown_ = f.t;
    overlayText_ = stats_.text(lastDrawCalls_);
}

int SdlWindow::play(Engine& engine) {
    attach(engine);
    engine.realClock = [] { return processMillis() / 1000.0; };
    auto audio = std::make_unique<SdlAudio>();
    SdlAudio* sound = audio.get();
    engine.setAudio(std::move(audio));
    int swapInterval = -100;
    const int hz = displayHz(window_);
    double last = processMillis() - 1000.0 / 60;
    while (pumpEvents() && !engine.quitRequested) {
        const int wantSwap = std::max(Time::vSyncCount, 0);
        if (wantSwap != swapInterval) {
            swapInterval = wantSwap;
            if (SDL_GL_SetSwapInterval(wantSwap) != 0 && wantSwap > 1) SDL_GL_SetSwapInterval(1);
        }
        // Every scene is paced the same way, whether or not the swap waits for the display.
        double fps = pacedFrameRate(maxFps_, Time::targetFrameRate, hz);
        if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) fps = std::min(fps, kHiddenFps);
        const double period = 1000.0 / fps;

        const double start = processMillis();
        const double dt = std::clamp((start - last) / 1000.0, 0.0, kMaxFrame);
        last = start;
        updateScreen();
        engine.setInBackground(away());
        if (beforeStep) beforeStep(float(dt));
        engine.step(stepTime ? stepTime(float(dt)) : float(dt));
        sound->update();
        for (const std::string& url : DesktopOpener::reap())
            if (engine.onOpenUrlFailed) engine.onOpenUrlFailed(url);
        presentPaced(start, period);
    }
    if (logFile_) logFile_->flush();
    engine.setAudio(std::make_unique<AudioOut>());
    detach(engine);
    return 0;
}

bool SdlWindow::shot(Engine& engine, const ShotPlan& plan, std::string& error) {
    if (!plan.next && (!(plan.fps > 0) || plan.frames < 1)) {
        error = "a shot needs at least one frame and a positive frame rate";
        return false;
    }
    if (!makeOffscreen(plan.width, plan.height, error)) return false;
    attach(engine);           // keeps the offscreen picture just made
    engine.render = nullptr;  // frames on the way are not drawn: only the picture at the end
    // The shot's scale is fixed: full size unless the plan gives one.
    FrameConfig timing = plan.timing;
    if (!(timing.renderScale > 0)) timing.renderScale = 1;
    if (!setFrameConfig(timing, error)) {
        detach(engine);
        return false;
    }
    // Frames on the way are logged as they are run (nothing is drawn or presented); the last row
    // is the frame whose picture is saved, drawing and presenting included.
    const float dt = float(1.0 / plan.fps);
    FrameTimes row;
    bool pending = false;
    for (long long f = 1; plan.next || f <= plan.frames; ++f) {
        if (!pumpEvents()) {
            error = "the window was closed before the shot";
            detach(engine);
            return false;
        }
        const double start = processMillis();
        updateScreen();
        if (plan.next) {
            if (!plan.next()) break;
        } else {
            engine.step(dt);
        }
        if (pending) noteFrame(row);
        const double end = processMillis();
        row = {end, lastPresent_ < 0 ? 0 : end - lastPresent_, end - start, 0, 0, scale_.scale()};
        lastPresent_ = end;
        pending = true;
        if (engine.quitRequested) break;  // the picture of where the game stopped
    }
    const double drawStart = processMillis();
    drawFrame(engine.scene());
    const bool ok = savePng(plan.out, error);
    glFinish();
    const double drawn = processMillis();
    present();
    const double presented = processMillis();
    if (!pending) row = {presented, 0, 0, 0, 0, scale_.scale()};
    row.work += drawn - drawStart;
    row.swap = presented - drawn;
    row.interval += presented - row.t;
    row.t = presented;
    noteFrame(row);
    if (logFile_) logFile_->flush();
    detach(engine);
    return ok;
}

bool SdlWindow::takeShot(Engine& engine, const ShotPlan& plan, std::string& error) {
    WindowConfig config;
    config.width = plan.width;
    config.height = plan.height;
    auto window = open(config, error);
    return window && window->shot(engine, plan, error);
}
