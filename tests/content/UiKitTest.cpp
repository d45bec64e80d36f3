// Small pieces of the UI kit.
#include "content/UiKit.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/UI.h"

#include <gtest/gtest.h>

TEST(TextEcho, APanelShownMidFrameCarriesItsSourcesTextAtOnce) {
    Engine e;
    GameObject& pill = e.scene().create("Pill");
    Text& source = pill.add<Text>();
    source.text = "Come back tomorrow for a gift!";
    GameObject& panel = e.scene().create("Panel");
    Text& echo = panel.add<Text>();
    panel.add<ui::TextEcho>().source = &source;
    panel.setActive(false);
    e.step(1.0f / 60);

    // The gift arrives and shows its panel between two frames: the panel is drawn before its next
    // update, so it must already say what the pill says.
    source.text = "DAY 1: Your bonus + 300 Golds";
    panel.setActive(true);
    EXPECT_EQ(echo.text, source.text);
}
