// A stored value as ProtectedPrefs reads it back: any store text, and any deciphered bytes (the
// input enciphered with the store's key), read as text, integer and float. Reading never fails.
#include "meta/ProtectedPrefs.h"
#include "platform/services/DeviceId.h"
#include "platform/store/Crypto.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kSecret = "fuzzsecret0key";
constexpr const char* kDevice = "fuzz-device";

const Crypto::Block kKey{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
const Crypto::Block kIv{0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};

bool configure() {
    ProtectedPrefs::Configure(Settings(nlohmann::json{
        {"prefs", {{"secret_key", kSecret}, {"des_key_hex", "0123456789abcdef"}, {"des_iv_hex", "fedcba9876543210"}}}}));
    DeviceId::setCurrent(kDevice);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool configured = configure();
    (void)configured;
    // The store's name of the game key "Coins" on this device.
    static const std::string name = Crypto::md5Hex(std::string("Coins") + kSecret + kDevice);
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string stored = (data[0] & 1) ? Crypto::base64Encode(Crypto::desCbcEncrypt(kKey, kIv, rest)) : rest;
    SettingsStore::current().set(name, stored);

    const std::string text = ProtectedPrefs::GetString("Coins", "default");
    (void)ProtectedPrefs::GetInt("Coins", 7);
    (void)ProtectedPrefs::GetFloat("Coins", 7);
    // Whatever was read writes back and reads again as itself.
    ProtectedPrefs::SetString("Coins", text);
    if (ProtectedPrefs::GetString("Coins", "other") != text) std::abort();
    return 0;
}
