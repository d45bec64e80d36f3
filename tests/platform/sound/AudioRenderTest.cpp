// Sound sources and the headless recorder, synthesised sound, and the renderer's conventions:
// which camera draws, how meshes face and wear their textures, and per-renderer materials.
#include "platform/engine/Engine.h"
#include "platform/runtime/Render.h"
#include "platform/sound/Audio.h"
#include "platform/sound/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr float kFrame = 1.0f / 60;

std::shared_ptr<AudioClip> beep(const char* name) { return Synth::clip(name, Synth::tone(440, 0.1f)); }

}  // namespace

TEST(Audio, RecorderSeesWhatWouldBeHeard) {
    Engine e;
    GameObject& obj = e.scene().create("Speaker");
    obj.setPosition({1, 2, 3});
    AudioSource& src = obj.add<AudioSource>();
    src.volume = 0.5f;
    src.clip = beep("Music");
    src.playOnAwake = true;
    e.step(kFrame);
    EXPECT_TRUE(src.isPlaying());

    src.PlayOneShot(beep("Coin"), 0.8f);
    AudioSource::PlayClipAtPoint(beep("Hit"), {0, 5, 0}, 0.7f);
    src.setMute(true);
    src.PlayOneShot(beep("Muted"));  // not heard
    EXPECT_TRUE(src.isPlaying());    // a muted source goes on playing unheard
    src.setMute(false);
    src.setEnabled(false);
    EXPECT_FALSE(src.isPlaying());
    src.PlayOneShot(beep("Disabled"));
    src.Play();
    EXPECT_FALSE(src.isPlaying());
    src.setEnabled(true);  // plays on waking again
    EXPECT_TRUE(src.isPlaying());

    const auto& played = e.audio().played;
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "Coin");
    EXPECT_FLOAT_EQ(played[0].volume, 0.4f);
    EXPECT_FALSE(played[0].atPoint);
    EXPECT_EQ(played[0].source, &src);
    EXPECT_EQ(played[0].position, Vector3(1, 2, 3));
    EXPECT_EQ(played[1].clip, "Hit");
    EXPECT_FLOAT_EQ(played[1].volume, 0.7f);
    EXPECT_TRUE(played[1].atPoint);
    EXPECT_EQ(played[1].source, nullptr);
    EXPECT_EQ(played[1].position, Vector3(0, 5, 0));
}

TEST(Synth, TonesNoiseAndEnvelopesHaveTheAskedShape) {
    // A 441 Hz sine over 0.5 s crosses zero upwards about 220 times.
    const auto s = Synth::tone(441, 0.5f);
    ASSERT_EQ(s.size(), size_t(Synth::kRate / 2));
    int rises = 0;
    for (size_t i = 1; i < s.size(); ++i) rises += s[i - 1] < 0 && s[i] >= 0;
    EXPECT_NEAR(rises, 220, 1);

    const auto n = Synth::noise(0.1f, 7);
    EXPECT_EQ(n, Synth::noise(0.1f, 7));
    EXPECT_NE(n, Synth::noise(0.1f, 8));
    for (float v : n) ASSERT_TRUE(v >= -1 && v <= 1);

    // Attack 0.1 s, decay 0.1 s to half, release over the last 0.2 s of 1 s.
    const auto env = Synth::envelope(std::vector<float>(Synth::kRate, 1.0f), 0.1f, 0.1f, 0.5f, 0.2f);
    auto at = [&](float sec) { return env[size_t(sec * Synth::kRate)]; };
    EXPECT_NEAR(at(0), 0, 1e-6);
    EXPECT_NEAR(at(0.05f), 0.5f, 1e-3);
    EXPECT_NEAR(at(0.1f), 1, 1e-3);
    EXPECT_NEAR(at(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(at(0.9f), 0.25f, 1e-3);
    EXPECT_NEAR(env.back(), 0, 1e-3);

    EXPECT_TRUE(Synth::tone(440, -1).empty());
    EXPECT_TRUE(Synth::tone(440, NAN).empty());
    // Two tones summed over full scale (and a sample that is no number) make a clip clamped to
    // full scale, not wrapped round.
    // (At 48 kHz, where a clip is not band-limited.)
    auto sum = Synth::mix(Synth::tone(100, 0.1f, Synth::Wave::Sine, 48000), Synth::tone(100, 0.1f, Synth::Wave::Sine, 48000),
                          1, 0.05f, 48000);
    sum[1] = NAN;
    const auto loud = Synth::clip("Loud", sum, 48000);
    EXPECT_NEAR(loud->length(), 0.15f, 1e-3);
    EXPECT_EQ(loud->samples[1], 0);
    EXPECT_EQ(*std::max_element(loud->samples.begin(), loud->samples.end()), 32767);
    EXPECT_EQ(*std::min_element(loud->samples.begin(), loud->samples.end()), -32767);
    EXPECT_NEAR(loud->at(50), sum[50], 1 / AudioClip::kFullScale);  // under full scale: the sample itself

    // Below 48 kHz a clip is band-limited: what lies near its Nyquist rate is taken out, what lies
    // well under it passes as it is; a one-shot keeps the filter's ringing, in 40 samples either side.
    auto level = [](const AudioClip& c) {
        double sum = 0;
        for (size_t i = 200; i + 200 < c.samples.size(); ++i) sum += double(c.at(i)) * c.at(i);
        return 10 * std::log10(sum / double(c.samples.size() - 400) + 1e-30);
    };
    const auto low = Synth::clip("Low", Synth::gain(Synth::tone(5000, 0.2f), 0.5f));
    const auto high = Synth::clip("High", Synth::gain(Synth::tone(11700, 0.2f), 0.5f));
    EXPECT_NEAR(level(*low), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.05);
    EXPECT_LT(level(*high), 20 * std::log10(0.5 / std::sqrt(2.0)) - 60);
    EXPECT_EQ(low->samples.size(), size_t(0.2f * Synth::kRate) + 80);
    EXPECT_EQ(Synth::clip("Loop", Synth::tone(5000, 0.2f), Synth::kRate, true)->samples.size(), size_t(0.2f * Synth::kRate));
}

TEST(Camera, MainIsTheFirstLiveCameraAndNeverOneOfAnEngineGone) {
    {
        Engine old;
        old.scene().create("Cam").add<Camera>();
        old.step(kFrame);
        ASSERT_NE(Camera::main(), nullptr);
    }
    EXPECT_EQ(Camera::main(), nullptr);

    Engine e;
    GameObject& first = e.scene().create("First");
    Camera& a = first.add<Camera>();
    Camera& b = e.scene().create("Second").add<Camera>();
    e.step(kFrame);
    EXPECT_EQ(Camera::main(), &a);
    first.setActive(false);
    EXPECT_EQ(Camera::main(), &b);
}

TEST(Camera, WorldIsSeenWithPlusXToTheRightAndPlusYUp) {
    Engine e;
    Camera& cam = e.scene().create("Cam").add<Camera>();
    const Vector2 screen{1080, 1920};
    const Vector3 centre = cam.worldToScreenPoint({0, 0, 10}, screen);
    EXPECT_NEAR(centre.x, 540, 1e-2);
    EXPECT_NEAR(centre.y, 960, 1e-2);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    EXPECT_GT(cam.worldToScreenPoint({1, 0, 10}, screen).x, 540);
    EXPECT_GT(cam.worldToScreenPoint({0, 1, 10}, screen).y, 960);
    EXPECT_LT(cam.worldToScreenPoint({0, 0, -10}, screen).z, 0);
}

TEST(Mesh, FacesWindClockwiseFromTheFrontAndWearTheirTextureUnmirrored) {
    Engine e;
    GameObject& eye = e.scene().create("Eye");
    Camera& cam = eye.add<Camera>();
    const Vector2 screen{1000, 1000};
    auto cross2 = [](Vector2 p, Vector2 q) { return p.x * q.y - p.y * q.x; };

    for (const auto& mesh : {Mesh::box({2, 3, 4}), Mesh::quad({2, 1}), Mesh::cylinder(1, 2, 8)}) {
        SCOPED_TRACE(mesh->name);
        for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            const std::uint32_t i0 = mesh->indices[t], i1 = mesh->indices[t + 1], i2 = mesh->indices[t + 2];
            const Vector3 n = mesh->normals[i0];
            // Look at the triangle from 5 units in front of it.
            const Vector3 centre = (mesh->vertices[i0] + mesh->vertices[i1] + mesh->vertices[i2]) / 3.0f;
            const Vector3 forward = -n;
            const Vector3 up = std::abs(n.y) > 0.9f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
            const Vector3 right = glm::normalize(glm::cross(up, forward));
            eye.setPosition(centre + n * 5.0f);
            eye.setRotation(glm::quat_cast(glm::mat3(right, glm::cross(forward, right), forward)));
            auto at = [&](std::uint32_t i) { return Vector2(cam.worldToScreenPoint(mesh->vertices[i], screen)); };
            const Vector2 p0 = at(i0), p1 = at(i1), p2 = at(i2);
            const float screenTurn = cross2(p1 - p0, p2 - p0);
            const float uvTurn = cross2(mesh->uv[i1] - mesh->uv[i0], mesh->uv[i2] - mesh->uv[i0]);
            EXPECT_LT(screenTurn, 0) << "triangle " << t / 3 << " winds counter-clockwise";
            if (uvTurn != 0) {
                EXPECT_LT(uvTurn, 0) << "triangle " << t / 3 << " shows its texture mirrored";
            }
        }
    }
}

TEST(Materials, NamedParametersSharedMaterialsAndOwnCopies) {
    auto shared = std::make_shared<Material>("curved");
    shared->SetFloat("_Dist", 12);
    shared->SetVector("_QOffset", {1, 2, 0, 0});
    shared->SetColor("_Color", Color::red());
    EXPECT_EQ(shared->GetFloat("_Dist"), 12);
    EXPECT_EQ(shared->GetVector("_QOffset"), Vector4(1, 2, 0, 0));
    EXPECT_EQ(shared->GetColor("_Color"), Color::red());
    EXPECT_EQ(shared->GetFloat("_Missing"), 0);
    EXPECT_FALSE(shared->HasProperty("_Missing"));

    Engine e;
    auto mesh = Mesh::box();
    MeshRenderer& body = e.scene().create("Body").add<MeshRenderer>(mesh, shared);
    MeshRenderer& menuBody = e.scene().create("MenuBody").add<MeshRenderer>(mesh, shared);
    auto skinA = Texture::make("A", 4, 4, Color::red());
    shared->mainTexture = skinA;  // a shared material shows on both
    EXPECT_EQ(menuBody.material->mainTexture, skinA);

    auto skinB = Texture::fromPixels("B", 2, 1, {0, 255, 0, 255});  // one pixel given, one missing
    body.setMainTexture(skinB);
    EXPECT_EQ(body.material->mainTexture, skinB);
    EXPECT_EQ(menuBody.material->mainTexture, skinA);
    EXPECT_EQ(body.material->GetFloat("_Dist"), 12);  // the copy keeps the parameters
    EXPECT_EQ(skinB->getPixel(0, 0), (Color{0, 1, 0, 1}));
    EXPECT_EQ(skinB->getPixel(1, 0), (Color{0, 0, 0, 0}));

    const Rect uv = Sprite::Create(skinA, {2, 0, 4, 4}, {0.5f, 0.5f})->uvRect();  // runs off the right edge
    EXPECT_EQ(uv.x, 0.5f);
    EXPECT_EQ(uv.width, 0.5f);
    EXPECT_EQ(uv.height, 1);
}
