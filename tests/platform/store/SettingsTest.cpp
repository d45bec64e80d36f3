// The settings file: a syntax error says where, never what stands there.
#include "platform/store/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Settings, ASyntaxErrorNamesTheFileAndPositionButNoSecret) {
    struct Case {
        std::string text;
        // Columns count from 1 and point at the character that breaks the syntax. In the first
        // case the x stands at 46; in the cut-off one the third line ends at 35, so the error is
        // at 36.
        std::string where;
    };
    // Each text holds 5ec1, the piece searched for in the message below. The literal with the
    // control byte is split because \x would otherwise take the following 5ec1 as more hex digits.
    const std::vector<Case> cases = {
        {"{\"prefs\": {\"des_key_hex\": \"5e199776f23c4c4d\" x}}", "line 1, column 46"},
        {"{\n  \"prefs\": {\n    \"des_iv_hex\": \"5e199776f23c4c4d", "line 3, column 36"},  // cut off
        {"{\"prefs\": {\"secret_key\": \"5ec12e7\\qab5ec1\"}}", "line 1, column 35"},        // a bad escape
        {"{\"prefs\": {\"secret_key\": \"5ec12e7ab\x01"
         "5ec1\"}}",
         "line 1, column 36"},  // a control byte
        {"{\"prefs\": {\"secret_key\": 5ec12e7}}", "line 1, column 28"},
    };
    for (const Case& c : cases) {
        try {
            Settings::parse(c.text, "/etc/lanerun/settings.json");
            ADD_FAILURE() << c.text << " parsed";
        } catch (const SettingsError& e) {
            const std::string said = e.what();
            EXPECT_NE(said.find("/etc/lanerun/settings.json"), std::string::npos) << said;
            EXPECT_NE(said.find(c.where), std::string::npos) << said;
            EXPECT_EQ(said.find("5ec1"), std::string::npos) << "the message shows a secret: " << said;
        }
    }
    // Well-formed JSON with an array at the top is refused with the same exception.
    EXPECT_THROW(Settings::parse("[1, 2]", "s.json"), SettingsError);
    EXPECT_EQ(Settings::parse("{\"a\": {\"b\": \"c\"}}", "s.json").text("a.b"), "c");
}

}  // namespace
