// tests/support/RenderTestScene.h: a run-like scene for the renderer's tests and benchmark.
//
// A street of curved floor pieces with houses on both sides, coins in the three lanes, a few
// barriers, a runner with a blob shadow, and a HUD with texts, a draining dial and a bar.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/UI.h"

#include <memory>
#include <string>

// Builds a fixed scene from code alone, with no random numbers, so the same arguments lay out the
// same objects each time. buildRenderTestScene sets the global fog, then adds the camera, the
// street pieces, the runner and, if asked, the HUD, and returns handles to the parts a caller may
// want to change. The two raw pointers refer to components held by the scene, so they must not
// outlive it, and they stay null without the HUD.
struct RenderTestScene {
    std::shared_ptr<Material> street;  // the curved material
    std::shared_ptr<Texture> streetTexture;
    Text* coins = nullptr;
    Image* dial = nullptr;
};

// Adds a pixel's column and row cell numbers: an odd sum takes `a`, an even one `b`. With 64
// pixels and 8 cells each square is 8 pixels wide; pixel (0, 0) gets `b` and (8, 0) gets `a`.
inline std::shared_ptr<Texture> renderTestChecker(Color a, Color b, int size = 64, int cells = 8) {
    auto t = Texture::make("checker", size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->setPixel(x, y, ((x * cells / size) + (y * cells / size)) % 2 ? a : b);
    return t;
}

inline RenderTestScene buildRenderTestScene(Scene& s, int pieces = 12, bool withHud = true) {
    RenderTestScene out;
    // Fog settings are global, not the scene's: they remain changed after this scene is gone.
    RenderSettings::fogColor = {0.62f, 0.78f, 0.95f, 1};
    RenderSettings::fogStart = 40;
    RenderSettings::fogEnd = 140;

    GameObject& cam = s.create("Main Camera");
    cam.setPosition({0, 4.5f, -7});
    cam.setEulerAngles({14, 0, 0});
    Camera& c = cam.add<Camera>();
    // The background matches the fog, so geometry that has faded out blends into it without an
    // edge.
    c.background = RenderSettings::fogColor;

    out.streetTexture = renderTestChecker({0.55f, 0.55f, 0.58f, 1}, {0.42f, 0.42f, 0.45f, 1});
    out.street = std::make_shared<Material>("curved");
    out.street->mainTexture = out.streetTexture;
    out.street->SetVector("_QOffset", {6, -4, 0, 0});
    out.street->SetFloat("_Dist", 60);
    out.street->SetColor("_Color", RenderSettings::fogColor);

    // Meshes and materials are made once and handed to every piece, so a change to one shows on
    // all its users.
    auto floorMesh = Mesh::box({6.6f, 0.2f, 16.8f});
    auto houseMesh = Mesh::box({5, 1, 8});
    auto wallMat = std::make_shared<Material>("curved", Color{0.9f, 0.75f, 0.55f, 1});
    // Walls and roofs repeat the street's _QOffset and _Dist. Change them together, or the houses
    // no longer follow the floor's curve.
    wallMat->SetVector("_QOffset", {6, -4, 0, 0});
    wallMat->SetFloat("_Dist", 60);
    wallMat->SetColor("_Color", RenderSettings::fogColor);
    auto roofMat = std::make_shared<Material>("curved", Color{0.7f, 0.25f, 0.2f, 1});
    roofMat->SetVector("_QOffset", {6, -4, 0, 0});
    roofMat->SetFloat("_Dist", 60);
    roofMat->SetColor("_Color", RenderSettings::fogColor);
    auto coinMesh = Mesh::cylinder(0.35f, 0.08f, 20);
    auto coinMat = std::make_shared<Material>("lit", Color{1, 0.85f, 0.1f, 1});
    auto barMesh = Mesh::box({1.8f, 1, 0.3f});
    auto barMat = std::make_shared<Material>("lit", Color{0.85f, 0.15f, 0.1f, 1});
    // The colour list must have one entry per vertex before the loop writes by index. The loop
    // then leaves the upper half white and the lower half grey, which shades each barrier from top
    // to bottom.
    barMesh->colors.assign(barMesh->vertices.size(), Color::white());
    for (size_t i = 0; i < barMesh->vertices.size(); ++i)
        if (barMesh->vertices[i].y > 0) barMesh->colors[i] = {1, 1, 1, 1};
        else barMesh->colors[i] = {0.5f, 0.5f, 0.5f, 1};

    for (int p = 0; p < pieces; ++p) {
        // The step equals the floor mesh's length, so pieces meet end to end; with 12 of them the
        // last is centred at 184.8.
        const float z = 16.8f * float(p);
        GameObject& piece = s.create("Piece");
        piece.setPosition({0, 0, z});
        GameObject& floor = s.create("Floor", &piece);
        floor.setLocalPosition({0, -0.1f, 0});
        floor.add<MeshRenderer>(floorMesh, out.street);
        for (int side : {-1, 1})
            for (int h = 0; h < 2; ++h) {
                GameObject& house = s.create("House", &piece);
                // Varies by piece and side from 4 to 10 in steps of 1.5. The 7 keeps the sum
                // positive for side -1: piece 0 gives 6 % 5 = 1, height 5.5, on the left and 8 % 5
                // = 3, height 8.5, on the right.
                const float height = 4 + float((p * 3 + h * 5 + side + 7) % 5) * 1.5f;
                // The mesh is 1 high and centred, so scaling by the height and lifting by half of
                // it stands the house on the ground. The roof, 0.6 high, is lifted by 0.3 above
                // the wall for the same reason.
                house.setLocalPosition({float(side) * 6.5f, height * 0.5f, -4 + 8.0f * float(h)});
                house.setLocalScale({1, height, 0.95f});
                house.add<MeshRenderer>(houseMesh, wallMat);
                GameObject& roof = s.create("Roof", &piece);
                roof.setLocalPosition({float(side) * 6.5f, height + 0.3f, -4 + 8.0f * float(h)});
                roof.setLocalScale({1.05f, 0.6f, 1});
                roof.add<MeshRenderer>(houseMesh, roofMat);
            }
        for (int k = 0; k < 5; ++k) {
            GameObject& coin = s.create("Coin", &piece);
            // The remainder less 1, times 2, picks the lane at x = -2, 0 or 2. Piece 0 runs -2, 0,
            // 2, -2, 0, and each next piece starts one lane further on.
            coin.setLocalPosition({float((p + k) % 3 - 1) * 2, 1, -6 + 3.0f * float(k)});
            // Turns the flat disc upright, its face along the street.
            coin.setLocalEulerAngles({90, 0, 0});
            coin.add<MeshRenderer>(coinMesh, coinMat);
        }
        // Odd pieces only: piece 1 has its barrier at x = 0, piece 3 at -2 and piece 5 at 2.
        if (p % 2 == 1) {
            GameObject& bar = s.create("Barrier", &piece);
            bar.setLocalPosition({float(p % 3 - 1) * 2, 0.5f, 4});
            bar.add<MeshRenderer>(barMesh, barMat);
        }
    }

    GameObject& player = s.create("Player");
    player.setPosition({0, 0, 2});
    GameObject& body = s.create("Body", &player);
    body.setLocalPosition({0, 0.8f, 0});
    body.add<MeshRenderer>(Mesh::box({0.7f, 1, 0.45f}), std::make_shared<Material>("lit", Color{0.2f, 0.45f, 0.9f, 1}));
    GameObject& head = s.create("Head", &player);
    head.setLocalPosition({0, 1.55f, 0});
    head.add<MeshRenderer>(Mesh::sphere(0.3f), std::make_shared<Material>("lit", Color{0.95f, 0.78f, 0.62f, 1}));
    GameObject& shadow = s.create("ShadowPlane", &player);
    // Raised slightly above the floor's top at y = 0, so the two surfaces do not fight for the
    // same depth.
    shadow.setLocalPosition({0, 0.02f, 0});
    shadow.add<MeshRenderer>(Mesh::cylinder(0.6f, 0.01f, 24),
                             std::make_shared<Material>("transparent", Color{0, 0, 0, 0.45f}));
    GameObject& glow = s.create("Effect", &player);
    glow.setLocalPosition({0.8f, 1.2f, -0.5f});
    glow.add<MeshRenderer>(Mesh::quad({0.6f, 0.6f}), std::make_shared<Material>("unlit", Color{1, 1, 0.6f, 1}));

    if (!withHud) return out;
    GameObject& hud = s.create("HUD");
    hud.add<Canvas>();
    hud.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    GameObject& coins = s.create("Coins", &hud);
    // Both anchors are the top left corner, so the offsets alone give the size: 560 by 120, at any
    // screen size.
    coins.add<UIRect>(Vector2{0, 1}, Vector2{0, 1}, Vector2{40, -160}, Vector2{600, -40});
    out.coins = &coins.add<Text>();
    out.coins->text = "1234";
    out.coins->fontSize = 90;
    out.coins->alignment = TextAnchor::MiddleLeft;
    GameObject& title = s.create("Title", &hud);
    // Anchored to both sides at half height: the width follows the screen less 40 at each edge,
    // while the height stays 300.
    title.add<UIRect>(Vector2{0, 0.5f}, Vector2{1, 0.5f}, Vector2{40, 100}, Vector2{-40, 400});
    Text& t = title.add<Text>();
    t.text = "RUN\nfaster than the zombie";
    t.fontSize = 70;
    t.color = Color::yellow();
    GameObject& dial = s.create("Dial", &hud);
    dial.add<UIRect>(Vector2{1, 1}, Vector2{1, 1}, Vector2{-220, -220}, Vector2{-40, -40});
    out.dial = &dial.add<Image>();
    out.dial->color = {0.2f, 0.9f, 0.3f, 0.9f};
    out.dial->fillMethod = FillMethod::Radial360;
    out.dial->setFillAmount(0.65f);
    GameObject& bar = s.create("Bar", &hud);
    bar.add<UIRect>(Vector2{0.1f, 0}, Vector2{0.9f, 0}, Vector2{0, 60}, Vector2{0, 130});
    Image& back = bar.add<Image>();
    back.color = {0, 0, 0, 0.5f};
    // Half of the bar's height, 130 - 60 = 70, which makes the ends fully round.
    back.cornerRadius = 35;
    GameObject& fill = s.create("Fill", &bar);
    // Covers the whole bar; the fill amount below, not the rectangle, cuts it to 40 percent.
    fill.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    Image& f = fill.add<Image>();
    f.color = {1, 0.5f, 0.1f, 1};
    f.cornerRadius = 35;
    f.fillMethod = FillMethod::Horizontal;
    f.setFillAmount(0.4f);
    return out;
}
