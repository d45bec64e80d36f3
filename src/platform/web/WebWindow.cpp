#include "platform/web/WebWindow.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/PointerMapper.h"
#include "platform/sdl/SceneTarget.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/UiRenderer.h"

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace {

constexpr double kMaxFrame = 0.1;  // a longer frame (a tab in the background, a stall) counts as this

// Opens an address in a new tab, without giving that page a hold on this one.
EM_JS(void, openInNewTab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

// The page's own reading of the pointer (web/input.js): it listens to the canvas from now on, and
// each frame hands over what it queued, kPointerFields numbers an event.
EM_JS(void, attachPagePointer, (), { Module.lanerunPointer.attach(Module.canvas); });
EM_JS(int, pagePointerEvents, (double* out, int capacity),
      { return Module.lanerunPointer.take(HEAPF64, out >> 3, capacity); });
constexpr int kPointerFields = 5;  // kind, pointer id, x, y (CSS pixels on the canvas, y down), time (ms)
enum PagePointer { MouseDown, MouseMove, MouseUp, FingerDown, FingerMove, FingerUp, FingerCancel };

// SDL's own touch handling of the canvas goes: the page reads the fingers itself. (SDL reports a
// lift where the finger last moved, so a swipe whose moves the browser did not deliver read as a
// tap.) Its mouse handlers stay, keeping the browser's default actions off the canvas, but the
// window reads the mouse from the page too.
void dropSdlTouchHandlers() {
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, nullptr);
}

// The page's safe-area insets (a notch, a home bar) in CSS pixels, as the page's script measures
// them: 0 left, 1 right, 2 top, 3 bottom.
EM_JS(double, pageInset, (int edge), {
    const v = Module.lanerunInsets && Module.lanerunInsets[edge];
    return v > 0 ? v : 0;
});

// Holds or lets go the page's audio context (SDL keeps it running, feeding it silence). (The
// formatter does not read JavaScript.)
// clang-format off
EM_JS(void, holdPageAudio, (int on), {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    if (on && context.state === 'running') context.suspend().catch(function () {});
    if (!on && context.state === 'suspended') context.resume().catch(function () {});
});
// clang-format on

// The screen's pixel ratio and insets as the game reads them (Screen), from the canvas and the page.
void followPage(int drawableW, int windowW) {
    const float ratio = windowW > 0 ? float(drawableW) / float(windowW) : 1.0f;
    Screen::pixelRatio = ratio > 0 ? ratio : 1.0f;
    Screen::safeInsets = {float(pageInset(0)) * Screen::pixelRatio, float(pageInset(1)) * Screen::pixelRatio,
                          float(pageInset(2)) * Screen::pixelRatio, float(pageInset(3)) * Screen::pixelRatio};
}

}  // namespace

// The page was hidden, blurred or frozen (1), or is the player's again (0): the game pauses its run
// and holds its sound while away (the page's script calls it as the page's state changes).
extern "C" EMSCRIPTEN_KEEPALIVE void lanerun_away(int away) {
    if (Engine::current) Engine::current->setInBackground(away != 0);
    holdPageAudio(away);
}

std::unique_ptr<WebWindow> WebWindow::open(std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = fmt::format("no canvas to draw on ({})", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<WebWindow> w(new WebWindow);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The canvas fills the page (resizable) at the device's pixel ratio (high DPI).
    const int cssW = EM_ASM_INT({ return window.innerWidth; }), cssH = EM_ASM_INT({ return window.innerHeight; });
    w->window_ = SDL_CreateWindow("Lanerun", 0, 0, std::max(cssW, 1), std::max(cssH, 1),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        error = fmt::format("cannot open the canvas: {}", SDL_GetError());
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = fmt::format("no WebGL2 context: {}", SDL_GetError());
        return nullptr;
    }
    if (!makeRenderers(w->gl_, w->text_, w->ui_, error)) return nullptr;
    w->pointer_ = std::make_unique<PointerMapper>();
    dropSdlTouchHandlers();
    attachPagePointer();
    return w;
}

WebWindow::~WebWindow() {
    sceneTarget_.reset();
    ui_.reset();
    text_.reset();
    gl_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

void WebWindow::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
    // At least one pixel, because toCss() divides by these sizes.
    width = std::max(width, 1);
    height = std::max(height, 1);
}

void WebWindow::toCss(float x, float y, double& cssX, double& cssY) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(dw, dh);
    // Scales by window over drawable size and flips y. With a 400x300 window drawn at 800x600, the
    // point (200, 100) becomes (100, 250).
    cssX = double(x) * ww / dw;
    cssY = (double(dh) - double(y)) * wh / dh;
}

void WebWindow::attach(Engine& engine) {
    engine.render = [this, &engine] { drawFrame(engine); };
    engine.realClock = [] { return emscripten_get_now() / 1000.0; };  // since the page's navigation
    engine.openUrl = [](const std::string& url) { openInNewTab(url.c_str()); };
    auto audio = std::make_unique<SdlAudio>();
    sound_ = audio.get();
    engine.setAudio(std::move(audio));
    last_ = emscripten_get_now() / 1000.0 - 1.0 / 60;
}

void WebWindow::takePagePointer(int cssWidth, int cssHeight, int drawWidth, int drawHeight) {
    const float sx = float(drawWidth) / float(std::max(cssWidth, 1)), sy = float(drawHeight) / float(std::max(cssHeight, 1));
    std::array<double, 64 * kPointerFields> events{};
    int n = 0;
    do {
        n = pagePointerEvents(events.data(), int(events.size()) / kPointerFields);
        for (int i = 0; i < n; ++i) {
            const double* e = &events[size_t(i) * kPointerFields];
            const int kind = int(e[0]);
            const auto id = static_cast<std::int64_t>(e[1]);
            // Drawing pixels with y up, as the game reads them.
            const float x = float(e[2]) * sx, y = (float(cssHeight) - float(e[3])) * sy;
            switch (kind) {
            case MouseDown:
            case MouseUp: PointerMapper::feed(pointer_->mouseButton(kind == MouseDown, x, y)); break;
            case MouseMove: PointerMapper::feed(pointer_->mouseMove(x, y)); break;
            case FingerDown: PointerMapper::feed(pointer_->finger(id, TouchPhase::Began, x, y)); break;
            case FingerMove: PointerMapper::feed(pointer_->finger(id, TouchPhase::Moved, x, y)); break;
            case FingerUp: PointerMapper::feed(pointer_->finger(id, TouchPhase::Ended, x, y)); break;
            case FingerCancel: PointerMapper::feed(pointer_->finger(id, TouchPhase::Canceled, x, y)); break;
            default: continue;  // no such kind
            }
            pointerAt_ = e[4];
        }
    } while (n == int(events.size()) / kPointerFields);
}

void WebWindow::setRenderScale(double fixed) { scale_ = RenderScaleController(fixed, scale_.minScale(), scale_.maxScale()); }

void WebWindow::drawFrame(Engine& engine) {
    int w = 1, h = 1, cssW = 1, cssH = 1;
    drawableSize(w, h);
    SDL_GetWindowSize(window_, &cssW, &cssH);
    // The range follows the pixel ratio (a page zoomed, or moved to another screen).
    const ScaleRange range = pageSceneScaleRange(double(w) / std::max(cssW, 1));
    if (range.min != scale_.minScale() || range.max != scale_.maxScale()) scale_.setRange(range.min, range.max);
    if (!sceneTarget_) sceneTarget_ = std::make_unique<SceneTarget>();
    gl_->resetCounters();
    const Scene& scene = engine.scene();
    sceneTarget_->draw(*gl_, *ui_, scene, 0, w, h, scale_.scale());
    ui_->drawCanvases(scene, w, h);
    text_->endFrame();
    if (frames_ % 120 == 0) gl_->sweep();
}

void WebWindow::timeFrame(double start) {
    const double end = emscripten_get_now();
    const double budget = 1000.0 / pacedFrameRate(0, Time::targetFrameRate, 60);
    if (lastStartMs_ >= 0) scale_.add(pageFrameBusyMs(end - start, start - lastStartMs_, budget), budget, end);
    lastStartMs_ = start;
}

void WebWindow::pumpEvents() {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(dw, dh);
    takePagePointer(ww, wh, dw, dh);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: break;  // the back key comes from the page's script, wherever the focus is
        case SDL_WINDOWEVENT:
            // A tab put in the background gets no releases: end the presses here.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                PointerMapper::feed(pointer_->releaseAll());
                Input::keyUp(KeyCode::Escape);
            }
            break;
        default: break;  // the pointer comes from the page (takePagePointer)
        }
    }
}

void WebWindow::frame(Engine& engine) {
    const double startMs = emscripten_get_now();
    const double start = startMs / 1000.0;
    const double dt = std::clamp(start - last_, 0.0, kMaxFrame);
    last_ = start;
    pumpEvents();
    int w = 1, h = 1;
    drawableSize(w, h);
    Screen::width = w;
    Screen::height = h;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    followPage(w, ww);
    engine.step(stepTime ? stepTime(float(dt)) : float(dt));
    if (sound_) sound_->update();
    ++frames_;
    timeFrame(startMs);
}
