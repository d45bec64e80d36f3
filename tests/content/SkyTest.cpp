#include "content/Sky.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::weak_ptr<Texture> skyPicture(Scene& scene, float pitch, Color horizon) {
    GameObject& camera = scene.create("Camera");
    const auto* r = buildSky(scene, camera, pitch, horizon).get<MeshRenderer>();
    return r && r->material ? r->material->mainTexture : nullptr;
}

}  // namespace

// A sky's picture is painted once for all the scenes that show it at the same time and let go with
// the last of them (the splash's is not kept through the runs); a prepared one is kept for good.
TEST(Sky, APictureLastsWhileAScenesShowsItAndAPreparedOneForGood) {
    const Color horizon{0.8f, 0.7f, 0.6f, 1};
    std::weak_ptr<Texture> shown;
    {
        Scene a, b;
        shown = skyPicture(a, 3.5f, horizon);
        ASSERT_FALSE(shown.expired());
        EXPECT_EQ(skyPicture(b, 3.5f, horizon).lock(), shown.lock());
    }
    EXPECT_TRUE(shown.expired());

    prepareSky(4.5f, horizon);
    std::weak_ptr<Texture> prepared;
    {
        Scene c;
        prepared = skyPicture(c, 4.5f, horizon);
    }
    EXPECT_FALSE(prepared.expired());
}
