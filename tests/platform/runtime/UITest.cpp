// The canvas: layout at several screen sizes, the fill amount's range, and how taps reach buttons.
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/UI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;

// Sets the screen size for one test and puts the default back.
class ScreenSize {
public:
    ScreenSize(int w, int h) {
        Screen::width = w;
        Screen::height = h;
    }
    ~ScreenSize() {
        Screen::width = 1080;
        Screen::height = 1920;
    }
};

void expectRect(const Rect& r, const Rect& want) {
    EXPECT_NEAR(r.x, want.x, 1e-3);
    EXPECT_NEAR(r.y, want.y, 1e-3);
    EXPECT_NEAR(r.width, want.width, 1e-3);
    EXPECT_NEAR(r.height, want.height, 1e-3);
}

}  // namespace

TEST(UIRect, LayoutMadeForTheReferenceSizeHoldsAtOtherScreens) {
    struct Case {
        int w, h;
        float scale;
    };
    // Portrait at full and half size, and landscape (the height limits the scale).
    const Case cases[] = {{1080, 1920, 1}, {540, 960, 0.5f}, {1920, 1080, 0.5625f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ScreenSize screen(c.w, c.h);
        Engine e;
        GameObject& canvas = e.scene().create("Canvas");
        canvas.add<Canvas>();
        // A 400x200 panel whose centre is 150 units below the top centre, a plain group inside it,
        // and a button filling the panel less 20 units each side.
        GameObject& panel = e.scene().create("Panel", &canvas);
        panel.add<UIRect>().place({0.5f, 1}, {400, 200}, {0, -150});
        GameObject& group = e.scene().create("Group", &panel);
        GameObject& inner = e.scene().create("Inner", &group);
        inner.add<UIRect>().stretch({20, 20}, {20, 20});
        GameObject& bar = e.scene().create("Bar", &canvas);
        bar.add<UIRect>(Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 0}, Vector2{0, 100});  // a strip along the bottom

        const float s = c.scale, cx = float(c.w) / 2, top = float(c.h);
        EXPECT_NEAR(canvas.get<Canvas>()->scaleFactor(), s, 1e-6);
        expectRect(panel.get<UIRect>()->screenRect(), {cx - 200 * s, top - 250 * s, 400 * s, 200 * s});
        expectRect(inner.get<UIRect>()->screenRect(), {cx - 180 * s, top - 230 * s, 360 * s, 160 * s});
        expectRect(bar.get<UIRect>()->screenRect(), {0, 0, float(c.w), 100 * s});
    }
}

TEST(Image, FillAmountIsKeptWithinZeroToOne) {
    const float cases[][2] = {{0.25f, 0.25f}, {-0.4f, 0}, {1.7f, 1}, {NAN, 0}, {INFINITY, 1}};
    Image img;
    for (const auto& [in, out] : cases) {
        img.setFillAmount(in);
        EXPECT_EQ(img.fillAmount(), out) << in;
    }
}

namespace {

// Two 200x200 buttons side by side, A at (100..300, 100..300) and B at (400..600, 100..300) in pixels
// on a 1080x1920 screen, each counting its clicks.
class Buttons : public ::testing::Test {
protected:
    Engine e;
    GameObject& canvas = e.scene().create("Canvas");
    GameObject& panel = e.scene().create("Panel", &canvas);
    int a = 0, b = 0;
    Button& btnA = addButton("A", {100, 100}, [this] { ++a; });
    Button& btnB = addButton("B", {400, 100}, [this] { ++b; });

    void SetUp() override {
        canvas.add<Canvas>();
        panel.add<UIRect>().stretch();
        e.step(kFrame);
    }

    Button& addButton(const std::string& name, Vector2 corner, std::function<void()> fn, GameObject* parent = nullptr) {
        GameObject& o = e.scene().create(name, parent ? parent : &panel);
        o.add<UIRect>(Vector2{0, 0}, Vector2{0, 0}, corner, corner + Vector2{200, 200});
        return o.add<Button>(std::move(fn));
    }

    void press(float x, float y) {
        Input::pointerDown(x, y);
        e.step(kFrame);
    }
    void release(float x, float y) {
        Input::pointerUp(x, y);
        e.step(kFrame);
    }
    void tap(float x, float y) {
        press(x, y);
        release(x, y);
    }
};

}  // namespace

TEST_F(Buttons, PressAndReleaseOnTheSameButtonClicksItOnce) {
    press(200, 200);
    EXPECT_TRUE(btnA.pressed());
    e.step(kFrame);  // held: nothing yet
    EXPECT_EQ(a, 0);
    release(250, 150);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(btnA.pressed());
    e.step(kFrame);
    EXPECT_EQ(a, 1);
}

TEST_F(Buttons, EachEdgeCountsWhereItHappenedWithinItsFrame) {
    // Pressed on A and slid off within the same frame: the press is A's, and the button marks it.
    Input::pointerDown(200, 200);
    Input::pointerMove(900, 900);
    e.step(kFrame);
    EXPECT_TRUE(btnA.pressed());
    EXPECT_TRUE(Input::pressOnButton());
    Input::pointerMove(200, 200);
    release(200, 200);
    EXPECT_EQ(a, 1);

    // Released on A and pressed on B in one frame: A's release comes first and clicks A; B waits
    // for its own release.
    press(200, 200);
    Input::pointerUp(200, 200);
    Input::pointerDown(500, 200);
    e.step(kFrame);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(btnB.pressed());
    release(500, 200);
    EXPECT_EQ(b, 1);

    // A press on no button is nobody's.
    Input::pointerDown(900, 900);
    e.step(kFrame);
    EXPECT_FALSE(Input::pressOnButton());
}

TEST_F(Buttons, ReleaseAwayFromThePressedButtonClicksNothing) {
    press(200, 200);
    release(500, 200);  // on B
    press(500, 200);
    release(800, 800);  // on nothing
    press(800, 800);
    release(500, 200);  // pressed on nothing
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(Buttons, HiddenOrNotInteractableButtonsIgnoreTaps) {
    btnA.gameObject().setActive(false);
    tap(200, 200);
    btnA.gameObject().setActive(true);
    btnB.interactable = false;
    tap(500, 200);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    // Hidden while held down: the release does nothing, also once it is shown again.
    press(200, 200);
    panel.setActive(false);
    e.step(kFrame);
    panel.setActive(true);
    release(200, 200);
    EXPECT_EQ(a, 0);

    btnA.click();
    EXPECT_EQ(a, 1);
    btnA.gameObject().setActive(false);
    btnA.click();
    EXPECT_EQ(a, 1);
}

TEST_F(Buttons, TheTopmostButtonUnderThePointerTakesTheTap) {
    int over = 0, child = 0, popup = 0;
    // C overlaps A and is later in the hierarchy: on top of A.
    Button& c = addButton("C", {150, 150}, [&] { ++over; });
    // D is a child of B (placed in B's rectangle, at 450..650, 150..350), so drawn over it.
    addButton(
        "D", {50, 50}, [&] { ++child; }, &btnB.gameObject());
    // A second canvas, made last but with a lower sort order, so under everything.
    GameObject& low = e.scene().create("Low");
    low.add<Canvas>().sortOrder = -1;
    addButton(
        "L", {0, 0}, [&] { ++popup; }, &low);
    e.step(kFrame);

    tap(250, 250);  // A and C and L: C
    tap(500, 200);  // B and D: D
    tap(120, 120);  // A and L: A
    EXPECT_EQ(over, 1);
    EXPECT_EQ(child, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(popup, 0);

    // Raised above the main canvas, L wins where it lies.
    low.get<Canvas>()->sortOrder = 1;
    tap(120, 120);
    EXPECT_EQ(popup, 1);

    // A panel image that takes taps shields what lies under it; C itself is not under it.
    c.gameObject().setActive(false);
    GameObject& shield = e.scene().create("Shield", &panel);
    shield.add<UIRect>(Vector2{0, 0}, Vector2{0, 0}, Vector2{400, 0}, Vector2{700, 400});
    shield.add<Image>().raycastTarget = true;
    e.step(kFrame);
    tap(500, 200);
    EXPECT_EQ(child, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(Buttons, ScreenCentreOfANamedButtonIsWhereATapClicksIt) {
    const auto centre = Button::screenCentre(e.scene(), "B");
    ASSERT_TRUE(centre.has_value());
    EXPECT_EQ(*centre, Vector2(500, 200));
    tap(centre->x, centre->y);
    EXPECT_EQ(b, 1);

    btnB.gameObject().setActive(false);
    EXPECT_FALSE(Button::screenCentre(e.scene(), "B").has_value());
    EXPECT_FALSE(Button::screenCentre(e.scene(), "Nothing").has_value());
}
