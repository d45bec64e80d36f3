// The window's renderer, drawing into pictures under a private Xvfb with Mesa's software renderer.
#include "platform/desktop/SdlWindow.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/SceneManager.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/UiRenderer.h"
#include "platform/sound/Audio.h"
#include "support/RenderTestScene.h"
#include "support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top row first
    const std::uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    double luminanceVariance() const {
        double sum = 0, sq = 0;
        const double n = double(width) * double(height);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            const double l = 0.3 * rgb[i] + 0.59 * rgb[i + 1] + 0.11 * rgb[i + 2];
            sum += l;
            sq += l * l;
        }
        return sq / n - (sum / n) * (sum / n);
    }
    // Share of pixels brighter than `level` in all channels.
    double brightShare(int level = 200) const {
        size_t n = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) n += rgb[i] > level && rgb[i + 1] > level && rgb[i + 2] > level;
        return double(n) / (double(width) * double(height));
    }
};

Picture load(const std::string& path) {
    Picture p;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return p;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
    p.width = c->w;
    p.height = c->h;
    p.rgb.resize(size_t(c->w) * size_t(c->h) * 3);
    for (int y = 0; y < c->h; ++y)
        std::memcpy(&p.rgb[size_t(y) * size_t(c->w) * 3],
                    static_cast<std::uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch), size_t(c->w) * 3);
    SDL_FreeSurface(c);
    return p;
}

class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display_ = std::make_unique<XvfbDisplay>();
        // The pictures are small: Mesa draws them on this thread. Its worker threads would only
        // crowd a shared machine, and the leak checker of sanitizer builds can trip over them at exit.
        setenv("LP_NUM_THREADS", "0", 1);
    }
    static void TearDownTestSuite() { display_.reset(); }
    void SetUp() override {
        RenderSettings::fogStart = 60;
        RenderSettings::fogEnd = 160;
        if (!display_->ok()) GTEST_SKIP() << "no X server for the window tests: " << display_->why();
        dir_ = fs::temp_directory_path() / ("lanerun-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty() && !std::getenv("LANERUN_KEEP_SHOTS")) fs::remove_all(dir_, ec);  // kept to look at them
    }

    // Runs `frames` frames of the engine's scene and loads the picture.
    Picture shoot(Engine& e, int w, int h, const std::string& name, long long frames = 2) {
        ShotPlan plan;
        plan.width = w;
        plan.height = h;
        plan.frames = frames;
        plan.out = (dir_ / (name + ".png")).string();
        std::string error;
        EXPECT_TRUE(SdlWindow::takeShot(e, plan, error)) << error;
        return load(plan.out);
    }

    // A black screen with one full-screen canvas image.
    static Image& fullScreenImage(Engine& e) {
        e.scene().create("Cam").add<Camera>().background = Color::black();
        GameObject& ui = e.scene().create("UI");
        ui.add<Canvas>();
        ui.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
        GameObject& pic = e.scene().create("Pic", &ui);
        pic.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
        return pic.add<Image>();
    }

    // Steps the engine one frame in the window and reads the picture back.
    static std::vector<std::uint8_t> nextFrame(SdlWindow& window, Engine& e) {
        window.updateScreen();
        e.step(1.0f / 60);
        int w = 0, h = 0;
        return window.readPixels(w, h);
    }

    // Opens a 64x64 window of its own, steps the engine a frame in it and reads the picture back;
    // `whileOpen` looks at what it likes before the window closes.
    static std::vector<std::uint8_t> frameInANewWindow(Engine& e, const char* name, const std::function<void()>& whileOpen) {
        std::string error;
        auto window = SdlWindow::open({name, 64, 64, false, {}}, error);
        EXPECT_TRUE(window) << error;
        if (!window) return {};
        window->attach(e, 64, 64);
        auto px = nextFrame(*window, e);
        whileOpen();
        window->detach(e);
        return px;
    }

    static inline std::unique_ptr<XvfbDisplay> display_;
    fs::path dir_;
};

TEST_F(SdlWindowTest, DrawsTheRunSceneIntoAPictureOfTheAskedSize) {
    for (auto [w, h] : {std::pair{270, 480}, std::pair{480, 270}}) {
        Engine e;
        buildRenderTestScene(e.scene());
        const Picture p = shoot(e, w, h, "run" + std::to_string(w));
        ASSERT_EQ(p.width, w);
        ASSERT_EQ(p.height, h);
        EXPECT_GT(p.luminanceVariance(), 200.0);
        std::set<std::uint32_t> colours;
        for (size_t i = 0; i < p.rgb.size(); i += 3) colours.insert(p.rgb[i] << 16 | p.rgb[i + 1] << 8 | p.rgb[i + 2]);
        EXPECT_GT(colours.size(), 200u);
    }
}

TEST_F(SdlWindowTest, TheCurvedMaterialBendsWithTheSquareOfTheDistance) {
    // A cube 60 ahead of the camera; half the picture's height is 60 tan 30 = 34.6 units there.
    struct Case {
        Vector4 offset;
        float dist;
        double dx, dy;  // expected move of the cube's centre in pixels, y up
    };
    const double unit = 100 / (60 * std::tan(glm::radians(30.0)));
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, 60, 0, 0},          {{10, 0, 0, 0}, 60, 10 * unit, 0},
        {{0, 10, 0, 0}, 60, 0, 10 * unit}, {{-10, 6, 0, 0}, 120, -10 * unit / 4, 6 * unit / 4},
        {{10, 10, 0, 0}, 0, 0, 0},  // no bend distance: no bend
    };
    for (const Case& c : cases) {
        Engine e;
        e.scene().create("Cam").add<Camera>().background = Color::black();
        auto mat = std::make_shared<Material>("curved", Color::white());
        mat->SetVector("_QOffset", c.offset);
        mat->SetFloat("_Dist", c.dist);
        mat->SetColor("_Color", Color::black());
        GameObject& cube = e.scene().create("Cube");
        cube.setPosition({0, 0, 60});
        cube.add<MeshRenderer>(Mesh::box({4, 4, 4}), mat);
        const Picture p = shoot(e, 200, 200, "bend");
        ASSERT_EQ(p.width, 200);
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (p.at(x, y)[0] > 100) sx += x + 0.5, sy += 200 - (y + 0.5), n += 1;
        ASSERT_GT(n, 20);
        EXPECT_NEAR(sx / n - 100, c.dx, 2.0) << c.offset.x << "," << c.offset.y << " over " << c.dist;
        EXPECT_NEAR(sy / n - 100, c.dy, 2.0) << c.offset.x << "," << c.offset.y << " over " << c.dist;
    }
}

TEST_F(SdlWindowTest, MaterialsCutOutByAlphaAndGlowOnlyWhenTheyAskTo) {
    // A card whose left half is clear red and right half solid white, seen face on. The light
    // grazes it, so lit as usual it gets the ambient light alone.
    struct Case {
        const char* name;
        float cutoff, emission;  // below 0: not set on the material
        int left, right;         // red of each half, 0 where cut out
    };
    const Case cases[] = {
        {"as before", -1, -1, 64, 64},
        {"cut out", 0.5f, -1, 0, 64},
        {"glowing", -1, 1, 255, 255},
        {"half glowing and cut out", 0.5f, 0.5f, 0, 159},
    };
    const Vector3 light = RenderSettings::lightDirection;
    const Color ambient = RenderSettings::ambient;
    RenderSettings::lightDirection = {1, 0, 0};
    RenderSettings::ambient = {0.25f, 0.25f, 0.25f, 1};
    auto tex = Texture::make("halves", 2, 1);
    tex->setPixel(0, 0, {1, 0, 0, 0});
    tex->smooth = false;
    for (const Case& c : cases) {
        Engine e;
        e.scene().create("Cam").add<Camera>().background = Color::black();
        auto mat = std::make_shared<Material>("curved", Color::white());
        mat->mainTexture = tex;
        if (c.cutoff >= 0) mat->SetFloat("_Cutoff", c.cutoff);
        if (c.emission >= 0) mat->SetFloat("_Emission", c.emission);
        GameObject& card = e.scene().create("Card");
        card.setPosition({0, 0, 5});
        card.add<MeshRenderer>(Mesh::quad({4, 4}), mat);
        const Picture p = shoot(e, 100, 100, "cutout");
        ASSERT_EQ(p.width, 100);
        EXPECT_NEAR(p.at(30, 50)[0], c.left, 3) << c.name;
        EXPECT_NEAR(p.at(70, 50)[0], c.right, 3) << c.name;
    }
    RenderSettings::lightDirection = light;
    RenderSettings::ambient = ambient;
}

TEST_F(SdlWindowTest, AMaterialWithoutATextureDrawsAsWithAWhiteOne) {
    // Untextured materials are drawn by programs that do not sample: the picture must not change.
    auto white = Texture::make("white", 2, 2, Color::white());
    std::vector<std::uint8_t> pictures[2];
    for (int textured = 0; textured < 2; ++textured) {
        Engine e;
        e.scene().create("Cam").add<Camera>().background = Color::black();
        int i = 0;
        for (const char* shader : {"lit", "unlit", "curved", "transparent"}) {
            auto mat = std::make_shared<Material>(shader, Color{0.8f, 0.5f, 0.3f, 0.7f});
            if (textured) mat->mainTexture = white;
            GameObject& box = e.scene().create("Box");
            box.setPosition({-3.0f + 2.0f * float(i++), 0, 8});
            box.setEulerAngles({30, 40, 0});
            box.add<MeshRenderer>(Mesh::box({1.2f, 1.2f, 1.2f}), mat);
        }
        pictures[textured] = shoot(e, 160, 90, "untextured").rgb;
    }
    ASSERT_FALSE(pictures[0].empty());
    EXPECT_GT(std::count_if(pictures[0].begin(), pictures[0].end(), [](std::uint8_t v) { return v > 20; }), 1500);
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(SdlWindowTest, FarAwayEverythingFadesIntoTheFogButASkyThatStaysOutOfIt) {
    const Color fog = RenderSettings::fogColor;
    const float start = RenderSettings::fogStart, end = RenderSettings::fogEnd;
    RenderSettings::fogColor = Color::black();
    RenderSettings::fogStart = 10;
    RenderSettings::fogEnd = 20;
    for (float noFog : {-1.0f, 1.0f}) {
        Engine e;
        e.scene().create("Cam").add<Camera>().background = Color::black();
        auto mat = std::make_shared<Material>("unlit", Color::white());
        if (noFog >= 0) mat->SetFloat("_NoFog", noFog);
        GameObject& far = e.scene().create("Far");
        far.setPosition({0, 0, 100});
        far.add<MeshRenderer>(Mesh::quad({200, 200}), mat);
        const Picture p = shoot(e, 50, 50, "fog");
        ASSERT_EQ(p.width, 50);
        EXPECT_NEAR(p.at(25, 25)[0], noFog >= 0 ? 255 : 0, 3) << noFog;
    }
    RenderSettings::fogColor = fog;
    RenderSettings::fogStart = start;
    RenderSettings::fogEnd = end;
}

TEST_F(SdlWindowTest, TextIsDrawnInItsColour) {
    Engine e;
    e.scene().create("Cam").add<Camera>().background = Color::black();
    GameObject& ui = e.scene().create("UI");
    ui.add<Canvas>();
    ui.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    GameObject& label = e.scene().create("Label", &ui);
    label.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    Text& t = label.add<Text>();
    t.text = "GAME OVER\n1234";
    t.fontSize = 160;
    t.color = Color::red();
    const Picture p = shoot(e, 300, 400, "text");
    ASSERT_EQ(p.width, 300);
    size_t red = 0, other = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3) {
        if (p.rgb[i] > 200 && p.rgb[i + 1] < 40 && p.rgb[i + 2] < 40) ++red;
        else if (p.rgb[i + 1] > 60 || p.rgb[i + 2] > 60) ++other;
    }
    EXPECT_GT(red, 500u);
    EXPECT_EQ(other, 0u);
}

TEST_F(SdlWindowTest, ImagesFillHorizontallyAndRadially) {
    struct Case {
        FillMethod method;
        float amount;
        double share;
        std::vector<std::pair<int, int>> lit, dark;  // pixels (x, y from the top) of a 200 x 200 picture
    };
    const std::vector<Case> cases = {
        {FillMethod::Simple, 0.3f, 1.0, {{5, 5}, {195, 195}}, {}},
        {FillMethod::Horizontal, 0.5f, 0.5, {{20, 100}, {95, 10}}, {{105, 100}, {180, 190}}},
        {FillMethod::Radial360, 0.25f, 0.25, {{150, 50}}, {{50, 50}, {150, 150}, {50, 150}}},
        {FillMethod::Radial360, 0.75f, 0.75, {{150, 50}, {150, 150}, {50, 150}}, {{50, 50}}},
        {FillMethod::Radial360, 0.0f, 0.0, {}, {{150, 50}}},
    };
    for (const Case& c : cases) {
        Engine e;
        Image& img = fullScreenImage(e);
        img.fillMethod = c.method;
        img.setFillAmount(c.amount);
        const Picture p = shoot(e, 200, 200, "fill");
        ASSERT_EQ(p.width, 200);
        EXPECT_NEAR(p.brightShare(), c.share, 0.02) << int(c.method) << " " << c.amount;
        for (auto [x, y] : c.lit) EXPECT_GT(p.at(x, y)[0], 200) << x << "," << y;
        for (auto [x, y] : c.dark) EXPECT_LT(p.at(x, y)[0], 30) << x << "," << y;
    }
}

TEST_F(SdlWindowTest, ChangedTexturesAndMeshesAreUploadedAgain) {
    Engine e;
    Image& img = fullScreenImage(e);
    auto tex = Texture::make("t", 4, 4, Color::red());
    img.sprite = Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f});
    GameObject& cube = e.scene().create("Cube");
    cube.setPosition({0, 0, 5});
    auto mesh = Mesh::box({0.5f, 0.5f, 0.5f});
    cube.add<MeshRenderer>(mesh, std::make_shared<Material>("unlit", Color::white()));
    std::string error;
    auto window = SdlWindow::open({"test", 64, 64, false, {}}, error);
    ASSERT_TRUE(window) << error;
    window->attach(e, 64, 64);
    auto frame = [&] { return nextFrame(*window, e); };
    auto centre = [](const std::vector<std::uint8_t>& px) { return px[(32 * 64 + 32) * 4 + 1]; };  // green
    EXPECT_LT(frame()[(2 * 64 + 2) * 4 + 1], 30);                                                  // red texture
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->setPixel(x, y, {0, 1, 0, 1});
    EXPECT_LT(frame()[(2 * 64 + 2) * 4 + 1], 30);  // same version: the old copy
    tex->version++;
    EXPECT_GT(frame()[(2 * 64 + 2) * 4 + 1], 200);
    img.setEnabled(false);            // the canvas draws over the scene
    EXPECT_GT(centre(frame()), 200);  // the white cube
    for (auto& v : mesh->vertices) v.x += 100;
    EXPECT_GT(centre(frame()), 200);  // same version: the old copy
    mesh->version++;
    EXPECT_LT(centre(frame()), 30);  // moved out of sight
    window->detach(e);
}

Material cutOutCards() {
    Material cards("curved", Color::white());
    cards.mainTexture = Texture::make("warm", 8, 8, Color{0.2f, 0.6f, 0.9f, 1});
    cards.SetFloat("_Cutoff", 0.5f);
    return cards;
}

// Warming the programs up between frames draws nothing anyone sees: the next frame is the frame
// it would have been, and every program is warmed once.
TEST_F(SdlWindowTest, WarmingTheProgramsUpLeavesThePictureAsItWas) {
    Engine e;
    buildRenderTestScene(e.scene());
    std::string error;
    auto window = SdlWindow::open({"test", 96, 160, false, {}}, error);
    ASSERT_TRUE(window) << error;
    window->attach(e, 96, 160);
    auto frame = [&] {
        window->updateScreen();
        e.step(0);
        int w = 0, h = 0;
        return window->readPixels(w, h);
    };
    const std::vector<std::uint8_t> before = frame();
    const Material cards = cutOutCards();
    int calls = 1;
    while (window->warmUp(cards)) ++calls;
    EXPECT_EQ(calls, int(GlRenderer::kProgramCount));
    EXPECT_FALSE(window->warmUp(cards));
    EXPECT_EQ(frame(), before);
    window->detach(e);
}

// Each program's code takes a megabyte or more: the warm-up builds the plain one and the textured
// one (each serves unlit, lit and curved materials) and the one of the content's cut-out material,
// not the other cut-out ones, nor the smooth ones (the menu's stage builds those).
TEST_F(SdlWindowTest, TheWarmUpBuildsOnlyTheProgramsTheContentDraws) {
    Engine e;
    std::string error;
    auto window = SdlWindow::open({"test", 32, 32, false, {}}, error);
    ASSERT_TRUE(window) << error;
    window->attach(e, 32, 32);
    const Material cards = cutOutCards();
    while (window->warmUp(cards)) {}
    EXPECT_EQ(window->programsBuilt(), 3u);
    window->detach(e);
}

// A box that hides the whole picture (a loading screen) leaves out what lies under it, the 3D scene
// among it; only an opaque, square, whole box over every pixel does.
TEST_F(SdlWindowTest, AnOpaqueBoxOverTheWholePictureHidesWhatIsUnderIt) {
    std::string error;
    auto window = SdlWindow::open({"cover", 64, 64, false, {}}, error);
    ASSERT_TRUE(window) << error;
    std::unique_ptr<GlRenderer> gl;
    std::unique_ptr<TextCache> text;
    std::unique_ptr<UiRenderer> ui;
    ASSERT_TRUE(makeRenderers(gl, text, ui, error)) << error;
    auto opaque = Texture::make("opaque", 4, 4, Color{0.2f, 0.4f, 0.6f, 1});
    auto holed = Texture::make("holed", 4, 4, Color{0.2f, 0.4f, 0.6f, 1});
    holed->setPixel(3, 3, {0, 0, 0, 0.5f});
    struct Case {
        const char* what;
        std::function<void(Image&)> change;
        bool covers;
    };
    const std::vector<Case> cases = {
        {"a plain box", [](Image&) {}, true},
        {"an opaque picture",
         [&](Image& i) {
             i.sprite = Sprite::Create(opaque, {0, 0, 4, 4}, {0.5f, 0.5f});
         },
         true},
        {"a picture with a hole",
         [&](Image& i) {
             i.sprite = Sprite::Create(holed, {0, 0, 4, 4}, {0.5f, 0.5f});
         },
         false},
        {"a see-through colour", [](Image& i) { i.color.a = 0.98f; }, false},
        {"rounded corners", [](Image& i) { i.cornerRadius = 8; }, false},
        {"a box short of an edge",
         [](Image& i) {
             i.get<UIRect>()->offsetMax = {0, -1};
         },
         false},
        {"half filled", [](Image& i) { i.fillMethod = FillMethod::Horizontal, i.setFillAmount(0.5f); }, false},
        {"a whole turn", [](Image& i) { i.fillMethod = FillMethod::Radial360, i.setFillAmount(1); }, true},
        {"a button that takes no taps", [](Image& i) { i.gameObject().add<Button>().interactable = false; }, false},
        {"switched off", [](Image& i) { i.setEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        Engine e;
        Image& img = fullScreenImage(e);
        c.change(img);
        window->attach(e, 64, 64);
        e.step(0);
        EXPECT_EQ(ui->gather(e.scene(), 64, 64), c.covers) << c.what;
        ui->drawGathered();
        window->detach(e);
    }

    // What comes after the cover is drawn over it; the red cube under it is not drawn at all.
    Engine e;
    fullScreenImage(e).color = Color::white();
    GameObject& cube = e.scene().create("Cube");
    cube.setPosition({0, 0, 5});
    cube.add<MeshRenderer>(Mesh::box({2, 2, 2}), std::make_shared<Material>("unlit", Color::red()));
    GameObject& top = e.scene().create("Top", e.scene().findByName("UI"));
    top.add<UIRect>(Vector2{0, 0}, Vector2{0.5f, 1});
    top.add<Image>().color = {0, 0, 1, 0.5f};
    window->attach(e, 64, 64);
    window->updateScreen();
    e.step(0);
    int w = 0, h = 0;
    const auto px = window->readPixels(w, h);
    window->detach(e);
    auto at = [&](int x, int y) {
        return std::vector<int>(&px[(size_t(y) * 64 + size_t(x)) * 4], &px[(size_t(y) * 64 + size_t(x)) * 4 + 3]);
    };
    EXPECT_EQ(at(48, 32), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(at(16, 32), (std::vector<int>{127, 127, 255}));
}

// Under a cover the window keeps its picture of the UI and draws only where a frame differs from
// the one before: after each change the picture is the one a window drawing it afresh shows.
TEST_F(SdlWindowTest, AKeptPictureOfACoveringUiShowsEachChange) {
    Engine e;
    Image& sky = fullScreenImage(e);
    sky.sprite = Sprite::Create(renderTestChecker({0.2f, 0.4f, 0.9f, 1}, {0.6f, 0.8f, 1, 1}, 8, 2), {0, 0, 8, 8},
                                {0.5f, 0.5f});
    GameObject& ui = *e.scene().findByName("UI");
    auto box = [&](const char* name, Vector2 min, Vector2 max, Color c) -> Image& {
        GameObject& o = e.scene().create(name, &ui);
        o.add<UIRect>(min, max);
        Image& img = o.add<Image>();
        img.color = c;
        return img;
    };
    Image& a = box("A", {0.1f, 0.1f}, {0.3f, 0.3f}, {1, 0, 0, 1});
    Image& b = box("B", {0.5f, 0.5f}, {0.9f, 0.7f}, {0, 1, 0, 0.5f});
    b.cornerRadius = 30;
    auto pic = Texture::make("pic", 4, 4, Color{1, 1, 0, 1});
    Image& c = box("C", {0.6f, 0.1f}, {0.8f, 0.3f}, Color::white());
    c.sprite = Sprite::Create(pic, {0, 0, 4, 4}, {0.5f, 0.5f});
    GameObject& label = e.scene().create("Label", &ui);
    label.add<UIRect>(Vector2{0, 0.8f}, Vector2{1, 1});
    Text& text = label.add<Text>();
    text.text = "Loading 0%";
    text.fontSize = 200;

    std::string error;
    auto window = SdlWindow::open({"kept", 120, 200, false, {}}, error);
    ASSERT_TRUE(window) << error;
    window->attach(e, 120, 200);
    auto frame = [&](SdlWindow& w) {
        w.updateScreen();
        e.step(0);
        int width = 0, height = 0;
        return w.readPixels(width, height);
    };
    // A picture of another size is not kept: the next one at this size is drawn afresh.
    auto afresh = [&] {
        window->attach(e, 121, 200);
        frame(*window);
        window->attach(e, 120, 200);
        return frame(*window);
    };
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"nothing", [] {}},
        {"a box moves",
         [&] {
             a.get<UIRect>()->anchorMin = {0.2f, 0.4f}, a.get<UIRect>()->anchorMax = {0.4f, 0.6f};
         }},
        {"a see-through box changes colour",
         [&] {
             b.color = {0, 0, 1, 0.7f};
         }},
        {"the text changes", [&] { text.text = "Loading 30%"; }},
        {"a box goes", [&] { a.gameObject().setActive(false); }},
        {"a box comes back", [&] { a.gameObject().setActive(true); }},
        {"a picture's pixels change",
         [&] {
             pic->setPixel(1, 1, {0, 1, 1, 1}), pic->version++;
         }},
        {"the picture is another",
         [&] {
             c.sprite = Sprite::Create(Texture::make("other", 4, 4, Color{1, 0, 1, 1}), {0, 0, 4, 4}, {0.5f, 0.5f});
         }},
    };
    frame(*window);
    for (const Change& change : changes) {
        change.make();
        const auto kept = frame(*window);
        EXPECT_EQ(kept, afresh()) << change.what;
    }
    window->detach(e);
}

// A loading screen's picture made while the menu waits: the menu's frames stay as they were, and
// the loading screen's first frame is the picture a window drawing it afresh shows.
TEST_F(SdlWindowTest, APreparedCoverShowsAsIfDrawnAfresh) {
    Engine e;
    e.scene().create("Cam").add<Camera>().background = Color::black();
    GameObject& ui = e.scene().create("UI");
    ui.add<Canvas>();
    ui.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    auto box = [&](GameObject& parent, const char* name, Vector2 min, Vector2 max, Color c) -> GameObject& {
        GameObject& o = e.scene().create(name, &parent);
        o.add<UIRect>(min, max);
        o.add<Image>().color = c;
        return o;
    };
    box(ui, "Button", {0.2f, 0.2f}, {0.8f, 0.4f}, {1, 0, 0, 1});
    GameObject& loading = e.scene().create("Loading", &ui);
    loading.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    box(loading, "Sky", {0, 0}, {1, 1}, {0.3f, 0.5f, 0.9f, 1});
    GameObject& bar = box(loading, "Bar", {0.1f, 0.5f}, {0.9f, 0.6f}, {0, 1, 0, 0.8f});
    bar.get<Image>()->fillMethod = FillMethod::Horizontal;
    bar.get<Image>()->setFillAmount(0);
    GameObject& label = e.scene().create("Label", &loading);
    label.add<UIRect>(Vector2{0, 0.7f}, Vector2{1, 0.9f});
    label.add<Text>().text = "Loading 0%";
    box(ui, "Banner", {0, 0}, {1, 0.1f}, {1, 1, 1, 1});  // drawn over everything
    GameObject& notice = box(ui, "Notice", {0.3f, 0.3f}, {0.7f, 0.5f}, {1, 1, 0, 1});
    notice.setActive(false);
    loading.setActive(false);

    std::string error;
    auto window = SdlWindow::open({"prepared", 120, 200, false, {}}, error);
    ASSERT_TRUE(window) << error;
    window->attach(e, 120, 200);
    auto frame = [&] {
        window->updateScreen();
        e.step(0);
        int width = 0, height = 0;
        return window->readPixels(width, height);
    };
    const auto menu = frame();
    EXPECT_FALSE(window->prepareCover(e.scene(), notice)) << "it covers nothing";
    EXPECT_TRUE(window->prepareCover(e.scene(), loading));
    EXPECT_EQ(frame(), menu);
    EXPECT_TRUE(window->prepareCover(e.scene(), loading)) << "again, as the menu waits";
    loading.setActive(true);
    bar.get<Image>()->setFillAmount(0.3f);  // what differs from the prepared picture
    notice.setActive(true);
    const auto shown = frame();
    window->attach(e, 121, 200);  // a picture of another size is not kept
    frame();
    window->attach(e, 120, 200);
    EXPECT_EQ(shown, frame());
    window->detach(e);
}

TEST_F(SdlWindowTest, ATextureThatReleasesItsPixelsGetsThemBackWhenTheWindowCloses) {
    Engine e;
    Image& img = fullScreenImage(e);
    auto tex = renderTestChecker({1, 0, 0, 1}, {0, 0, 1, 1}, 8, 2);
    tex->smooth = false;
    tex->releasePixels = true;
    const std::vector<std::uint8_t> painted = tex->pixels;
    img.sprite = Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0.5f});
    auto draw = [&](const char* name) {
        return frameInANewWindow(e, name, [&] {
            EXPECT_TRUE(tex->pixels.empty()) << "only the GPU holds them while the window is open";
            EXPECT_EQ(tex->getPixel(0, 0), (Color{0, 0, 0, 0}));  // read as nothing, not past the end
        });
    };
    const auto first = draw("first");
    EXPECT_EQ(tex->pixels, painted);
    const auto second = draw("second");  // a new window uploads them again
    EXPECT_EQ(tex->pixels, painted);
    ASSERT_EQ(first.size(), size_t(64 * 64 * 4));
    EXPECT_EQ(second, first);
    EXPECT_GT(first[(8 * 64 + 8) * 4 + 0], 200);   // a red cell at the top left ...
    EXPECT_GT(first[(8 * 64 + 40) * 4 + 2], 200);  // ... and a blue one beside it
}

// A mesh built once lets go of its data while a window holds it on the GPU, and has it back, the
// same arrays, when the window closes; a new window draws it as the first did. One whose arrays the
// GPU's copy would not give back whole (a trailing index of no triangle) keeps them.
TEST_F(SdlWindowTest, AMeshThatReleasesItsDataGetsItBackWhenTheWindowCloses) {
    Engine e;
    e.scene().create("Cam").add<Camera>().background = Color::black();
    auto mesh = Mesh::box({2, 2, 2});
    mesh->colors.assign(mesh->vertices.size(), Color{1, 0.2f, 0, 1});  // 51 / 255: exact in a byte
    mesh->releaseData = true;
    const Mesh built = *mesh;
    auto partial = Mesh::box({0.5f, 0.5f, 0.5f});
    partial->indices.push_back(0);
    partial->releaseData = true;
    const Mesh partialBuilt = *partial;
    GameObject& cube = e.scene().create("Cube");
    cube.setPosition({0, 0, 5});
    cube.add<MeshRenderer>(mesh, std::make_shared<Material>("unlit", Color::white()));
    GameObject& small = e.scene().create("Small");
    small.setPosition({1.5f, 1.5f, 5});
    small.add<MeshRenderer>(partial, std::make_shared<Material>("unlit", Color::white()));
    auto draw = [&](const char* name) {
        return frameInANewWindow(e, name, [&] {
            EXPECT_TRUE(mesh->vertices.empty() && mesh->normals.empty() && mesh->uv.empty() && mesh->colors.empty() &&
                        mesh->indices.empty())
                << "only the GPU holds it while the window is open";
            EXPECT_EQ(partial->vertices, partialBuilt.vertices);
        });
    };
    auto same = [](const Mesh& a, const Mesh& b) {
        EXPECT_EQ(a.vertices, b.vertices);
        EXPECT_EQ(a.normals, b.normals);
        EXPECT_EQ(a.uv, b.uv);
        EXPECT_EQ(a.colors.size(), b.colors.size());
        for (size_t i = 0; i < a.colors.size() && i < b.colors.size(); ++i)
            EXPECT_NEAR(a.colors[i].g, b.colors[i].g, 1e-6f) << i;
        EXPECT_EQ(a.indices, b.indices);
    };
    const auto first = draw("first");
    same(*mesh, built);
    same(*partial, partialBuilt);
    const auto second = draw("second");
    same(*mesh, built);
    ASSERT_EQ(first.size(), size_t(64 * 64 * 4));
    EXPECT_EQ(second, first);
    EXPECT_GT(first[(32 * 64 + 32) * 4 + 0], 200);  // the cube, in its own colour
    EXPECT_NEAR(first[(32 * 64 + 32) * 4 + 1], 51, 2);
}

// A texture that may let go of its pixels only from some moment on (pictures, once the pickup atlas
// is drawn from them) does so on its next draw after that, already uploaded or not.
TEST_F(SdlWindowTest, ATextureAllowedToReleaseAfterItsUploadLetsGoOnItsNextDraw) {
    Engine e;
    Image& img = fullScreenImage(e);
    auto tex = renderTestChecker({1, 0, 0, 1}, {0, 0, 1, 1}, 8, 2);
    tex->smooth = false;
    const std::vector<std::uint8_t> painted = tex->pixels;
    img.sprite = Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0.5f});
    std::string error;
    auto window = SdlWindow::open({"later", 64, 64, false, {}}, error);
    ASSERT_TRUE(window) << error;
    window->attach(e, 64, 64);
    auto frame = [&] { return nextFrame(*window, e); };
    const auto kept = frame();
    EXPECT_EQ(tex->pixels, painted);
    tex->releasePixels = true;
    EXPECT_EQ(frame(), kept);
    EXPECT_TRUE(tex->pixels.empty());
    window->detach(e);
    window.reset();
    EXPECT_EQ(tex->pixels, painted);  // back when the window closes
}

TEST_F(SdlWindowTest, ShotWritesThePictureOfTheMenu) {
    const std::string out = (dir_ / "menu.png").string();
    const std::string cmd = std::string("'") + LANERUN_BINARY + "' shot --scene start --frames 3 --size 270x480 --out '" +
                            out + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const Picture p = load(out);
    EXPECT_EQ(p.width, 270);
    EXPECT_EQ(p.height, 480);
    EXPECT_GT(p.luminanceVariance(), 200.0);
    // A picture that cannot be written is an error.
    const std::string bad = std::string("'") + LANERUN_BINARY + "' shot --scene start --frames 1 --out '" +
                            (dir_ / "no" / "such.png").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

TEST_F(SdlWindowTest, ShotLogsEveryFrameAndAtFullScaleDrawsWhatItAlwaysDrew) {
    // The private X server ends with its last client: this window keeps it up between the shots.
    std::string error;
    auto keep = SdlWindow::open({"keep", 16, 16, false, {}}, error);
    ASSERT_TRUE(keep) << error;
    auto shot = [&](const std::string& name, const std::string& extra) {
        const std::string out = (dir_ / (name + ".png")).string();
        const std::string cmd = std::string("'") + LANERUN_BINARY + "' shot --scene main --seed 5 --bot --frames 30 " +
                                "--size 180x320 --out '" + out + "' " + extra + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return load(out);
    };
    const std::string log = (dir_ / "frames.csv").string();
    const Picture plain = shot("plain", "");
    const Picture full = shot("full", "--render-scale 1 --frame-log '" + log + "'");
    const Picture half = shot("half", "--render-scale 0.5");
    ASSERT_EQ(plain.width, 180);
    ASSERT_EQ(full.rgb.size(), plain.rgb.size());
    ASSERT_EQ(half.width, 180);
    ASSERT_EQ(half.height, 320);
    // Surfaces that meet at the same depth far down the street are drawn in an order that follows
    // where their materials sit in memory, so two runs may differ in a few pixels there; beyond
    // those, full scale draws exactly what it did without a scale.
    auto differing = [&](const Picture& p) {
        size_t n = 0;
        for (size_t i = 0; i < plain.rgb.size(); i += 3)
            n += p.rgb[i] != plain.rgb[i] || p.rgb[i + 1] != plain.rgb[i + 1] || p.rgb[i + 2] != plain.rgb[i + 2];
        return double(n) / double(plain.width * plain.height);
    };
    EXPECT_LT(differing(full), 0.005);
    EXPECT_GT(differing(half), 0.05);
    // Half the scale, about the same picture: the mean colour moves little.
    double diff = 0;
    for (size_t i = 0; i < plain.rgb.size(); ++i) diff += double(half.rgb[i]) - double(plain.rgb[i]);
    EXPECT_LT(std::abs(diff / double(plain.rgb.size())), 8.0);

    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frame,t_ms,interval_ms,work_ms,swap_ms,sleep_ms,render_scale");
    long long frames = 0;
    double lastT = 0;
    while (std::getline(in, line)) {
        long long frame = 0;
        double t = 0, interval = 0, work = 0, swap = 0, sleep = 0, scale = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld,%lf,%lf,%lf,%lf,%lf,%lf", &frame, &t, &interval, &work, &swap, &sleep,
                              &scale),
                  7)
            << line;
        EXPECT_EQ(frame, ++frames);
        EXPECT_GT(t, lastT);
        if (frame > 1) {
            EXPECT_NEAR(interval, t - lastT, 0.002) << line;
        }
        EXPECT_GE(work, 0);
        EXPECT_GE(swap, 0);
        EXPECT_EQ(sleep, 0);  // a shot runs as fast as it can
        EXPECT_EQ(scale, 1.0);
        lastT = t;
    }
    EXPECT_EQ(frames, 30);
    // A log that cannot be written is an error before anything runs.
    const std::string cmd = std::string("'") + LANERUN_BINARY + "' shot --scene start --frames 1 --out '" +
                            (dir_ / "x.png").string() + "' --frame-log '" + (dir_ / "no" / "log.csv").string() +
                            "' 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

TEST(FrameOverlay, GoesWhereItCoversNoButtonOrWhereItCoversLeast) {
    Engine e;
    Screen::width = 540;
    Screen::height = 960;
    GameObject& ui = e.scene().create("UI");
    ui.add<Canvas>();
    ui.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    auto button = [&](const char* name, Vector2 lo, Vector2 hi) {
        GameObject& b = e.scene().create(name, &ui);
        b.add<UIRect>(lo, hi);
        b.add<Button>();
    };
    button("LeftMiddle", {0, 0.4f}, {0.3f, 0.8f});  // over the first places on the left
    e.step(1.0f / 60);
    Rect r = UiRenderer::overlayPlace(e.scene(), 540, 960, 150, 120, 8);
    EXPECT_EQ(r.x, 540 - 150 - 8);  // the right edge, 30 % down
    EXPECT_EQ(r.y, 960 - 8 - 120 - 288);
    // Buttons everywhere: the place that covers the least of them.
    button("Everywhere", {0, 0}, {1, 1});
    button("RightEdge", {0.5f, 0}, {1, 1});
    e.step(1.0f / 60);
    r = UiRenderer::overlayPlace(e.scene(), 540, 960, 150, 120, 8);
    EXPECT_EQ(r.x, 8);
    EXPECT_EQ(r.y, 960 - 8 - 120 - 576);  // on the left, 60 % down: below the middle one
}

// Records what the game sees of the window, and quits after a few frames.
class WindowProbe : public Behaviour {
public:
    int frames = 0;
    bool pressed = false, escape = false;
    Vector3 pressedAt{0};
    int screenW = 0, screenH = 0;

protected:
    void Update() override {
        ++frames;
        if (Input::GetMouseButtonDown(0)) pressed = true, pressedAt = Input::mousePosition();
        escape = escape || Input::GetKey(KeyCode::Escape);
        screenW = Screen::width;
        screenH = Screen::height;
        if (frames == 12) Application::Quit();
    }
};

TEST_F(SdlWindowTest, PlayFeedsTheWindowToTheGameUntilItQuits) {
    Engine e;
    e.scene().create("Cam").add<Camera>();
    GameObject& probeObj = e.scene().create("Probe");
    WindowProbe& probe = probeObj.add<WindowProbe>();
    std::string error;
    const std::string log = (dir_ / "play.csv").string();
    auto window = SdlWindow::open({"play", 180, 320, false, {.frameLog = log}}, error);
    ASSERT_TRUE(window) << error;
    Time::targetFrameRate = 120;
    auto push = [](SDL_Event ev) { SDL_PushEvent(&ev); };
    SDL_Event down{}, up{}, key{}, f3{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 30;
    down.button.y = 20;
    up = down;
    up.type = SDL_MOUSEBUTTONUP;
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_AC_BACK;
    f3.type = SDL_KEYDOWN;
    f3.key.keysym.sym = SDLK_F3;
    for (const SDL_Event& ev : {down, up, key, f3}) push(ev);

    EXPECT_EQ(window->play(e), 0);
    EXPECT_EQ(probe.frames, 12);
    EXPECT_TRUE(probe.pressed);
    EXPECT_EQ(probe.pressedAt, Vector3(30, 320 - 1 - 20, 0));
    EXPECT_TRUE(probe.escape);
    EXPECT_TRUE(window->overlayVisible());
    EXPECT_EQ(probe.screenW, 180);
    EXPECT_EQ(probe.screenH, 320);
    // The engine is left as it was: no drawing hook, the recording sound output.
    EXPECT_FALSE(e.render);
    EXPECT_EQ(dynamic_cast<SdlAudio*>(&e.audio()), nullptr);
    // The frame log: a header and a row for each presented frame.
    std::ifstream in(log);
    std::string line;
    int rows = -1;
    while (std::getline(in, line)) ++rows;
    EXPECT_EQ(rows, 12);
}

}  // namespace

// The window knows when it is away from the player (another window has the focus, or it is
// minimised), which play tells the engine.
TEST_F(SdlWindowTest, KnowsWhenItIsAwayFromThePlayer) {
    std::string error;
    auto window = SdlWindow::open({"away", 32, 32, false, {}}, error);
    ASSERT_TRUE(window) << error;
    window->pumpEvents();  // what the window system said as it opened
    const auto after = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
        window->pumpEvents();
        return window->away();
    };
    EXPECT_TRUE(after(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(after(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(after(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(after(SDL_WINDOWEVENT_RESTORED));
}
