// The world-bending driver: the asymmetric sweeps, what freezes them, and what it writes.
#include "world/ShaderSeting.h"

#include "WorldTestSupport.h"
#include "platform/engine/Engine.h"

namespace {

class ShaderSetingTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The speed must be set before the first frame, because the driver takes its rate from it
        // then and keeps it.
        RunState::speed = 3.5f;
        bend = &e.scene().create("ShaderSeting").add<ShaderSeting>();
        bend->blocksMaterialList = {a, b};
        bend->moveX = 20;
        bend->moveY = 10;
        bend->distance = 42;
        bend->fogColor = {0.1f, 0.2f, 0.3f, 1};
    }
    // Reads the second material of the list, so a driver that wrote only the first would leave
    // this at a standstill.
    Vector4 offset() const { return b->GetVector("_QOffset"); }

    Engine e;
    std::shared_ptr<Material> a = std::make_shared<Material>("curved"), b = std::make_shared<Material>("curved");
    ShaderSeting* bend = nullptr;
};

}  // namespace

TEST_F(ShaderSetingTest, SweepsFasterTowardsPlusXAndUpwards) {
    // Seconds at 60 frames per second until each sweep turns.
    double t = 0, leftEnd = -1, rightEnd = -1, lowEnd = -1, highEnd = -1;
    float lastX = 0, lastY = 0;
    // Both sweeps should have turned twice by about 217 + 201 = 418 s; the limit of 500 ends the
    // loop if one never turns, and its time then stays -1 and fails below.
    while ((rightEnd < 0 || highEnd < 0) && t < 500) {
        e.step(kFrame);
        t += kFrame;
        const Vector4 o = offset();
        // A turn shows only in the frame after it, hence one frame less. Both values fall from 0
        // at first, so the first rise marks the low end, and a fall counts as the high end only
        // after that.
        if (leftEnd < 0 && o.x > lastX) leftEnd = t - kFrame;
        if (leftEnd >= 0 && rightEnd < 0 && o.x < lastX) rightEnd = t - kFrame;
        if (lowEnd < 0 && o.y > lastY) lowEnd = t - kFrame;
        if (lowEnd >= 0 && highEnd < 0 && o.y < lastY) highEnd = t - kFrame;
        lastX = o.x;
        lastY = o.y;
    }
    EXPECT_NEAR(leftEnd, 217, 2);
    EXPECT_NEAR(rightEnd - leftEnd, 201, 2);
    EXPECT_NEAR(lowEnd, 75, 1);
    EXPECT_NEAR(highEnd - lowEnd, 72, 1);
    EXPECT_EQ(a->GetVector("_QOffset"), offset());
    EXPECT_EQ(a->GetFloat("_Dist"), 42);
    EXPECT_EQ(a->GetColor("_Color"), (Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(ShaderSetingTest, StandsStillWhilePausedOrDead) {
    for (int i = 0; i < 60; ++i) e.step(kFrame);
    const Vector4 before = offset();
    for (bool* flag : {&GameFlags::pause, &RunState::iDie}) {
        *flag = true;
        // The value is put back before each flag's second of frames, so a driver that writes
        // nothing passes like one that writes the same value; only a moved offset fails.
        b->SetVector("_QOffset", before);
        for (int i = 0; i < 60; ++i) e.step(kFrame);
        EXPECT_EQ(offset(), before);
        *flag = false;
    }
    // One free frame must move the offset again, otherwise a driver that had stopped for good
    // would pass the loop above.
    e.step(kFrame);
    EXPECT_NE(offset(), before);
}

TEST_F(ShaderSetingTest, TheSpeedAtStartSetsTheRateForGood) {
    // No frame has run since SetUp, so 0 replaces 3.5 as the starting speed; the later 10 must
    // then have no effect.
    RunState::speed = 0;
    for (int i = 0; i < 120; ++i) e.step(kFrame);
    RunState::speed = 10;
    for (int i = 0; i < 120; ++i) e.step(kFrame);
    EXPECT_EQ(offset(), Vector4(0, 0, 0, 0));
}

TEST_F(ShaderSetingTest, AnEmptyListWritesNothingButTheSweepGoesOn) {
    Engine other;
    ShaderSeting& empty = other.scene().create("ShaderSeting").add<ShaderSeting>();
    empty.moveX = 20;
    empty.moveY = 10;
    for (int i = 0; i < 300; ++i) other.step(kFrame);
    // The material joins for the 301st frame only. If the sweep went on while the list was empty,
    // that single write matches the fixture's driver after 301 frames of its own.
    auto late = std::make_shared<Material>("curved");
    empty.blocksMaterialList = {late};
    other.step(kFrame);

    // A second engine was built and stepped in between, so the current one is set back before the
    // fixture's engine runs again.
    Engine::current = &e;
    for (int i = 0; i < 301; ++i) e.step(kFrame);
    EXPECT_EQ(late->GetVector("_QOffset"), offset());
}
