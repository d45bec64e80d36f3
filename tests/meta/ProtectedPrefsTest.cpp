// The protected store: hashed key names, enciphered values, the number texts, and readings that fall
// back to the caller's default. The expected names and ciphertexts were computed with md5sum and
// openssl enc -des-cbc from the constants below.
#include "meta/ProtectedPrefs.h"
#include "meta/SavedKeys.h"
#include "pickups/Catalogue.h"
#include "platform/services/DeviceId.h"
#include "platform/store/Crypto.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale>
#include <set>
#include <string>

namespace {

// Configure accepts a secret of this form: 14 characters, lower-case letters and digits. The key
// and the IV are 16 hex digits each, the 8 bytes that DES takes.
constexpr const char* kSecret = "t3stsecret0key";
constexpr const char* kKeyHex = "0123456789abcdef";
constexpr const char* kIvHex = "fedcba9876543210";

// md5sum of "Coins" + kSecret + "device-one", and with "device-two".
constexpr const char* kCoinsName = "d9ac2abc2253b8e3938b1bc87dace2e8";
constexpr const char* kCoinsNameOnDeviceTwo = "b43dfc7a0fc0ec86e7715cc4f6f3f213";

// A null argument leaves its entry out altogether, which is how a missing setting is tested. The
// parameters are JSON values rather than strings so that a case can also pass the wrong type, such
// as a number for the key.
Settings prefsSettings(const nlohmann::json& secret, const nlohmann::json& key, const nlohmann::json& iv) {
    nlohmann::json prefs = nlohmann::json::object();
    if (!secret.is_null()) prefs["secret_key"] = secret;
    if (!key.is_null()) prefs["des_key_hex"] = key;
    if (!iv.is_null()) prefs["des_iv_hex"] = iv;
    return Settings(nlohmann::json{{"prefs", prefs}});
}

// The configuration, the device id and the store are shared by the whole process, so every test
// sets them up afresh. The secret and the device id must be in place before a test names an entry,
// since both go into the hashed name.
class ProtectedPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProtectedPrefs::Configure(prefsSettings(kSecret, kKeyHex, kIvHex));
        DeviceId::setCurrent("device-one");
        ProtectedPrefs::DeleteAll();
    }
    void TearDown() override {
        ProtectedPrefs::DeleteAll();
        // Puts back the default id, so that later tests in this process do not look up their
        // entries under "device-one".
        DeviceId::setCurrent(DeviceId::fixed);
    }
    // The raw store underneath, where tests can see the hashed names and ciphertexts or plant
    // entries that ProtectedPrefs would not write.
    static SettingsStore& store() { return SettingsStore::current(); }
};

// Switches the process (C and C++ global locale) to a locale for one scope.
class ProcessLocale {
public:
    // setlocale returns a pointer to text that a later call may overwrite, so the old name is
    // copied into a string. If the wanted locale is not installed, std::locale throws, ok_ stays
    // false and oldGlobal_ keeps its initial value, a copy of the global locale, so the destructor
    // still restores the right one.
    explicit ProcessLocale(const char* name) : oldC_(std::setlocale(LC_ALL, nullptr)) {
        try {
            oldGlobal_ = std::locale::global(std::locale(name));
            ok_ = std::setlocale(LC_ALL, name) != nullptr;
        } catch (const std::runtime_error&) {}
    }
    ~ProcessLocale() {
        std::locale::global(oldGlobal_);
        // Must come last: setting the C++ global to a named locale also sets the C locale, which
        // would overwrite what is restored here.
        std::setlocale(LC_ALL, oldC_.c_str());
    }
    bool ok() const { return ok_; }

private:
    std::string oldC_;
    std::locale oldGlobal_;
    bool ok_ = false;
};

TEST_F(ProtectedPrefsTest, NeverWrittenKeyReadsAsTheDefault) {
    EXPECT_FALSE(ProtectedPrefs::HasKey("Coins"));
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 0);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins", 7), 7);
    EXPECT_EQ(ProtectedPrefs::GetFloat("Coins"), 0.0f);
    EXPECT_EQ(ProtectedPrefs::GetFloat("Coins", 2.5f), 2.5f);
    EXPECT_EQ(ProtectedPrefs::GetString("Coins"), "");
    EXPECT_EQ(ProtectedPrefs::GetString("Coins", "none"), "none");
    // Reading a missing key with a default must not create an entry for it.
    EXPECT_EQ(store().size(), 0u);
}

TEST_F(ProtectedPrefsTest, ValuesRoundTrip) {
    // The fallback 99 is not among the values, so a value that could not be read back cannot pass
    // for a good one. The same holds for the floats and for "default" below, which tells a saved
    // empty text from a missing one.
    for (std::int32_t v : {-250, 0, 1, INT32_MIN, INT32_MAX}) {
        ProtectedPrefs::SetInt("Coins", v);
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins", 99), v);
    }
    // These have at most seven significant digits, as many as the stored text keeps. A longer one
    // would not come back exactly: 12345678 is saved as 1.234568E+07 and reads as 12345680.
    for (float v : {123.4567f, -0.5f, 1e-30f, 3.402823e38f, 7.0f}) {
        ProtectedPrefs::SetFloat("HighScore", v);
        EXPECT_EQ(ProtectedPrefs::GetFloat("HighScore", 99), v);
    }
    for (const char* v : {"", "Tuesday, 22 December 2026", "Grüße 🎉", "two\nlines"}) {
        ProtectedPrefs::SetString("LastGiftDateTime", v);
        EXPECT_EQ(ProtectedPrefs::GetString("LastGiftDateTime", "default"), v);
    }
    EXPECT_EQ(store().size(), 3u);  // one entry per key, replaced in place
}

TEST_F(ProtectedPrefsTest, EntriesAreHashedAndEnciphered) {
    // Values are enciphered as UTF-16 text. "-250" takes 8 bytes, and padding adds a full block of
    // 8, so 16 bytes become 24 Base64 characters. The IV is fixed, so equal values always give
    // equal entries and the test can compare them exactly; a change to the text form, key or
    // padding would make existing saves unreadable.
    ProtectedPrefs::SetInt("Coins", -250);
    ASSERT_NE(store().get(kCoinsName), nullptr);
    EXPECT_EQ(*store().get(kCoinsName), "xGnFEjrmdB7uAfdeF9MH0w==");

    constexpr const char* giftName = "6b2d328f7bb0f953f1e585041e7857c7";
    ProtectedPrefs::SetString("LastGiftDateTime", "Grüße 🎉");  // a surrogate pair in UTF-16
    ASSERT_NE(store().get(giftName), nullptr);
    EXPECT_EQ(*store().get(giftName), "GrMxlvDHpR2V8aUeXUYCSwt1Z031tqYu");
    ProtectedPrefs::SetString("LastGiftDateTime", "");  // one block of padding
    EXPECT_EQ(*store().get(giftName), "AijuyZH23gg=");
    EXPECT_EQ(ProtectedPrefs::GetString("LastGiftDateTime", "default"), "");
}

// A float is saved as its text, so GetString shows exactly what was written. Seven significant
// digits are kept, and the exponent form begins at 1E+07 for numbers that need more than seven
// digits before the point, and below 0.00001 for small ones. 99999999 is already 100000000 as a
// float, hence 1E+08.
TEST_F(ProtectedPrefsTest, FloatTexts) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {123.4567f, "123.4567"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {100.0f, "100"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {0.0f, "0"},
        {0.00001f, "0.00001"},
        {0.000001f, "1E-06"},
        {1.5e-7f, "1.5E-07"},
        {1e20f, "1E+20"},
        {FLT_MAX, "3.402823E+38"},
        {9999999.0f, "9999999"},
        {99999999.0f, "1E+08"},
        {INFINITY, "Infinity"},
    };
    for (const auto& c : cases) {
        ProtectedPrefs::SetFloat("HighScore", c.value);
        EXPECT_EQ(ProtectedPrefs::GetString("HighScore"), c.text) << c.value;
    }
}

TEST_F(ProtectedPrefsTest, FloatsIgnoreADecimalCommaLocale) {
    ProcessLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "the de_DE.UTF-8 locale is missing: run scripts/setup";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale really writes decimal commas

    ProtectedPrefs::SetFloat("HighScore", 123.4567f);
    EXPECT_EQ(ProtectedPrefs::GetString("HighScore"), "123.4567");
    EXPECT_EQ(ProtectedPrefs::GetFloat("HighScore"), 123.4567f);
    // A reader that followed the German locale would take the comma as the decimal point and stop
    // at 1.234. The store's format is the same in every locale.
    ProtectedPrefs::SetString("HighScore", "1,234.5");
    EXPECT_EQ(ProtectedPrefs::GetFloat("HighScore"), 1234.5f);
}

TEST_F(ProtectedPrefsTest, TextsAcceptedWhenReadingNumbers) {
    // No accepted text in the table has the value -1, so -1 marks the texts that must be refused.
    constexpr std::int32_t noInt = -1;
    constexpr float noFloat = -1.0f;
    // Integers allow blanks around them, a sign and digits within 32 bits; a comma, point or
    // exponent gives the default. Floats also allow commas after the first digit and before the
    // point, and an exponent: " -1,234.5e-1 " drops the comma, and -1234.5 * 0.1 gives -123.45. A
    // float out of range, such as 1e39, gives the default, not infinity.
    const struct {
        const char* text;
        std::int32_t asInt;
        float asFloat;
    } cases[] = {
        {" 42\t", 42, 42.0f},
        {"+7", 7, 7.0f},
        {"-2147483648", INT32_MIN, -2147483648.0f},
        {"2147483647", INT32_MAX, 2147483648.0f},
        {"2147483648", noInt, 2147483648.0f},
        {"-2147483649", noInt, -2147483648.0f},
        {"99999999999999999999", noInt, 1e20f},
        {"1,000", noInt, 1000.0f},
        {"12.5", noInt, 12.5f},
        {"3", 3, 3.0f},
        {"1e3", noInt, 1000.0f},
        {" -1,234.5e-1 ", noInt, -123.45f},
        {".5", noInt, 0.5f},
        {"5.", noInt, 5.0f},
        {"Infinity", noInt, INFINITY},
        {"1e39", noInt, noFloat},
        {"", noInt, noFloat},
        {"abc", noInt, noFloat},
        {"1e", noInt, noFloat},
        {"--1", noInt, noFloat},
        {"+-1", noInt, noFloat},
        {"-", noInt, noFloat},
        {",5", noInt, noFloat},
        {"1.5,0", noInt, noFloat},
        {"0x10", noInt, noFloat},
        {"inf", noInt, noFloat},
        {"1 2", noInt, noFloat},
        {"1,5", noInt, 15.0f},  // "," is a group separator, never a decimal point
    };
    for (const auto& c : cases) {
        ProtectedPrefs::SetString("Coins", c.text);
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins", noInt), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(ProtectedPrefs::GetFloat("Coins", noFloat), c.asFloat) << '"' << c.text << '"';
    }
    // Kept out of the table because NaN is not equal to itself, so EXPECT_EQ could not check it.
    ProtectedPrefs::SetString("Coins", "NaN");
    EXPECT_TRUE(std::isnan(ProtectedPrefs::GetFloat("Coins", noFloat)));
}

TEST_F(ProtectedPrefsTest, UnreadableEntriesReadAsTheDefaultAndStayAsTheyAre) {
    const auto key = *Crypto::blockFromHex(kKeyHex);
    const auto iv = *Crypto::blockFromHex(kIvHex);
    // Enciphers raw bytes with the test's own key and IV. Such entries pass the Base64 and padding
    // checks, so they reach the later check that the plain bytes are valid UTF-16.
    const auto enciphered = [&](std::string_view plain) {
        return Crypto::base64Encode(Crypto::desCbcEncrypt(key, iv, plain));
    };
    // Each entry breaks a different step of the reading: Base64, whole blocks, padding, then
    // UTF-16. The last one needs the explicit length 2, since its first byte is zero and would
    // otherwise end the string; in little-endian order the bytes form D800, the first half of a
    // pair with no second.
    const std::string tampered[] = {
        "garbage!",                // not Base64
        "",                        // no ciphertext at all
        "AAAA",                    // 3 bytes: not whole blocks
        "xGnFEjrmdB7uAfdeF9MH0w",  // Base64 without its padding
        "xGnFEjrmdB7uAfdeF9MH0w==\n",
        "x9WA2o3dA2DeEYkzVsTwZA==",              // enciphered with another key: the padding check fails
        enciphered("abc"),                       // an odd number of UTF-16 bytes
        enciphered(std::string("\x00\xd8", 2)),  // an unpaired surrogate
    };
    ProtectedPrefs::SetInt("Coins", 5);
    for (const std::string& value : tampered) {
        store().set(kCoinsName, value);
        // HasKey looks only for the entry's name, so it stays true for a value that cannot be
        // read.
        EXPECT_TRUE(ProtectedPrefs::HasKey("Coins"));
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins", 77), 77) << value;
        EXPECT_EQ(ProtectedPrefs::GetFloat("Coins", 7.5f), 7.5f) << value;
        EXPECT_EQ(ProtectedPrefs::GetString("Coins", "default"), "default") << value;
        ASSERT_NE(store().get(kCoinsName), nullptr);
        // A failed read must neither delete nor rewrite the entry.
        EXPECT_EQ(*store().get(kCoinsName), value);
    }
}

TEST_F(ProtectedPrefsTest, AnotherDeviceSeesNothing) {
    ProtectedPrefs::SetInt("Coins", 9);
    // The device id is part of the hashed name, so "Coins" now leads to a different entry. The
    // first device's entry stays in the store: saving 4 here leaves its 9 alone.
    DeviceId::setCurrent("device-two");
    EXPECT_FALSE(ProtectedPrefs::HasKey("Coins"));
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins", 3), 3);
    ProtectedPrefs::SetInt("Coins", 4);
    EXPECT_TRUE(store().hasKey(kCoinsNameOnDeviceTwo));
    DeviceId::setCurrent("device-one");
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 9);
}

TEST_F(ProtectedPrefsTest, AnotherKeyOrIvReadsAsTheDefault) {
    // The second case differs from the test's IV in one bit of the last byte. "9" is enciphered as
    // 2 bytes and six padding bytes of 6; the changed bit turns the last 6 into a 7, which asks
    // for seven bytes of padding, so the check fails and the default is returned.
    for (const Settings& other :
         {prefsSettings(kSecret, "133457799bbcdff1", kIvHex), prefsSettings(kSecret, kKeyHex, "fedcba9876543211")}) {
        // Needed on each pass, since the previous one left the other key or IV configured.
        ProtectedPrefs::Configure(prefsSettings(kSecret, kKeyHex, kIvHex));
        ProtectedPrefs::SetInt("Coins", 9);
        ProtectedPrefs::Configure(other);
        // The name depends on the secret and the device id, not on the key or IV, so the entry is
        // still found.
        EXPECT_TRUE(ProtectedPrefs::HasKey("Coins"));
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins", 3), 3);
    }
}

TEST_F(ProtectedPrefsTest, DeleteKeyAndDeleteAll) {
    ProtectedPrefs::SetInt("Coins", 1);
    ProtectedPrefs::SetInt("Potatos", 2);
    // Written past ProtectedPrefs, under a name that is no hash: DeleteAll empties the whole
    // store, not just the entries of known keys.
    store().set("written-by-someone-else", "x");
    ProtectedPrefs::DeleteKey("Coins");
    EXPECT_FALSE(ProtectedPrefs::HasKey("Coins"));
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 2);
    ProtectedPrefs::DeleteAll();
    EXPECT_EQ(store().size(), 0u);
}

TEST_F(ProtectedPrefsTest, ConfigureRefusesBadSettings) {
    // Each case spoils one setting and leaves the other two valid, so the error can only be about
    // the one in `named`. The weak DES keys are refused because enciphering twice with one gives
    // back the plain text; the semi-weak ones come in pairs that undo each other.
    const struct {
        Settings settings;
        const char* named;
    } cases[] = {
        {prefsSettings(nullptr, kKeyHex, kIvHex), "prefs.secret_key"},
        {prefsSettings("t3stsecret0ke", kKeyHex, kIvHex), "prefs.secret_key"},
        {prefsSettings("T3stsecret0key", kKeyHex, kIvHex), "prefs.secret_key"},
        {prefsSettings("t3st-secret0ke", kKeyHex, kIvHex), "prefs.secret_key"},
        {prefsSettings(kSecret, nullptr, kIvHex), "prefs.des_key_hex"},
        {prefsSettings(kSecret, 1234, kIvHex), "prefs.des_key_hex"},
        {prefsSettings(kSecret, "0123456789abcde", kIvHex), "prefs.des_key_hex"},
        {prefsSettings(kSecret, "0123456789abcdeg", kIvHex), "prefs.des_key_hex"},
        {prefsSettings(kSecret, "0101010101010101", kIvHex), "prefs.des_key_hex"},  // weak
        {prefsSettings(kSecret, "e0e0e0e0f1f1f1f1", kIvHex), "prefs.des_key_hex"},  // weak
        {prefsSettings(kSecret, "01fe01fe01fe01fe", kIvHex), "prefs.des_key_hex"},  // semi-weak
        {prefsSettings(kSecret, "1fe01fe00ef10ef1", kIvHex), "prefs.des_key_hex"},  // semi-weak
        {prefsSettings(kSecret, kKeyHex, nullptr), "prefs.des_iv_hex"},
        {prefsSettings(kSecret, kKeyHex, "fedcba98765432"), "prefs.des_iv_hex"},
    };
    for (const auto& c : cases) {
        try {
            ProtectedPrefs::Configure(c.settings);
            // Records the failure and goes on, so one wrongly accepted case does not hide the
            // rest.
            ADD_FAILURE() << "accepted settings with a bad " << c.named;
        } catch (const SettingsError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
            EXPECT_EQ(message.find("0101010101"), std::string::npos) << "the message shows the key: " << message;
        }
    }
    // Nothing changed: the earlier constants still give the same entry.
    ProtectedPrefs::SetInt("Coins", -250);
    EXPECT_EQ(*store().get(kCoinsName), "xGnFEjrmdB7uAfdeF9MH0w==");

    // The settings file in the source tree must pass the same checks. The macro has to expand to a
    // string literal, as it is joined to the path at compile time. The next test's SetUp
    // configures the test constants again.
    EXPECT_NO_THROW(ProtectedPrefs::Configure(Settings::load(LANERUN_SOURCE_DIR "/config/settings.json")));
}

TEST(SavedKeys, EveryKeyOnceWithItsType) {
    std::set<std::string_view> seen;
    int ints = 0;
    for (const SavedKey& k : SavedKeys::all()) {
        EXPECT_TRUE(seen.insert(k.key).second) << k.key;
        // Compares addresses: find must return the very element of the table that all() walks, not
        // a copy.
        EXPECT_EQ(SavedKeys::find(k.key), &k);
        EXPECT_EQ(SavedKeys::parseType(SavedKeys::typeName(k.type)), k.type);
        ints += k.type == SavedType::Int;
    }
    // The settings, the hints, an ownership flag per character (held against the character table by the
    // content's check), a counter and a flag per item.
    const auto owned = std::count_if(seen.begin(), seen.end(),
                                     [](std::string_view k) { return k.starts_with("Character"); });
    // The total below counts these keys from the same set, so it would not notice a missing
    // character; this lower bound does.
    EXPECT_GE(owned, 15);
    // A new key that is neither a character's nor an item's must raise the 12, and an item always
    // brings two keys.
    EXPECT_EQ(seen.size(), 12u + size_t(owned) + 2 * collectibles().size());
    // The two that are not Int are HighScore and LastGiftDateTime, checked next.
    EXPECT_EQ(ints, static_cast<int>(seen.size()) - 2);
    EXPECT_EQ(SavedKeys::find("HighScore")->type, SavedType::Float);
    EXPECT_EQ(SavedKeys::find("LastGiftDateTime")->type, SavedType::Text);
    EXPECT_EQ(SavedKeys::find("SwipeHints")->type, SavedType::Int);
    // Key names are matched with their case: "Coins" is the saved one.
    EXPECT_EQ(SavedKeys::find("coins"), nullptr);
    EXPECT_EQ(SavedKeys::parseType("number"), std::nullopt);
}

}  // namespace
