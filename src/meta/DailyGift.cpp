#include "meta/DailyGift.h"

#include "flow/AudiosManager.h"
#include "meta/ProtectedPrefs.h"
#include "platform/core/SafeMath.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <tuple>

namespace {

// Indexed by DaysCount: 0 pays 300 and 4 pays 5000. The length has to agree with MaxDayCount and
// with the range tests in dayMessage, dayCoins and onGift.
constexpr std::int32_t kGiftCoins[5] = {300, 900, 1500, 2000, 5000};

// Query values are settings; they are encoded so that none of them can change the request.
std::string urlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are read as unsigned char because std::isalnum takes no negative value and both halves
    // must index hex from 0 to 15. A space (0x20) becomes "%20".
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The date and time of the game's server's answer: {"time": "YYYY-MM-DD HH:MM", ...}.
std::optional<DateTime> serverTime(const std::string& answer) {
    const nlohmann::json j = nlohmann::json::parse(answer, nullptr, false);
    if (!j.is_object() || !j.contains("time") || !j["time"].is_string()) return std::nullopt;
    std::string t = j["time"].get<std::string>();
    if (t.size() != 16 || t[10] != ' ') return std::nullopt;
    t[10] = 'T';
    return DateTime::parseIso(t + ":00");
}

void show(const Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Whether a's calendar date comes before b's.
bool dateBefore(const DateTime& a, const DateTime& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

}  // namespace

std::string DailyGift::dayMessage(std::int32_t day) {
    if (day < 1 || day > 5) return {};
    return "DAY " + std::to_string(day) + ": Your bonus + " + std::to_string(kGiftCoins[day - 1]) + " Golds";
}

std::int32_t DailyGift::dayCoins(std::int32_t day) { return day >= 1 && day <= 5 ? kGiftCoins[day - 1] : 0; }

std::string DailyGift::OnlineTimeUrl() const {
    std::string base = timeServiceUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/timezoneJSON?formatted=true&lat=47.01&lng=10.2&username=" + urlEncode(timeServiceUser) + "&style=full";
}

void DailyGift::Awake() {
    show(giftProgress, false);
    if (ProtectedPrefs::HasKey("Coins")) coinGift = ProtectedPrefs::GetInt("Coins");
    startRoutine(Check([this](std::int32_t d) { onGift(d); }));
}

// With no stored date, LastGiftDateTime keeps its year 1 default, which Check treats as a broken
// streak and so starts at day 1.
void DailyGift::Load() {
    DaysCount = ProtectedPrefs::GetInt("DaysCount");
    if (ProtectedPrefs::HasKey("LastGiftDateTime")) {
        // A text that cannot be read as a date (the locale changed, or it was edited) counts as no gift yet.
        if (auto d = Clock::parseLongDate(ProtectedPrefs::GetString("LastGiftDateTime"))) LastGiftDateTime = *d;
    }
}

void DailyGift::Save() {
    ProtectedPrefs::SetInt("DaysCount", DaysCount);
    ProtectedPrefs::SetString("LastGiftDateTime", Clock::longDateText(LastGiftDateTime));
}

Routine DailyGift::Check(std::function<void(std::int32_t)> callback) {
    Load();
    OnUserWantGift = std::move(callback);
    DateTime today = Clock::now();
    if (UseOnlineTime) {
        // The menu keeps running while the request is out; the gift at start waits for this outcome.
        request_ = HttpGet::start(OnlineTimeUrl(), 5.0);
        auto answered = waitUntil([r = request_] { return r->isDone(); });
        co_await answered;
        const bool online = request_->error().empty() && !request_->text().empty();
        if (online && TrustedTime) {
            // The game's server answers with its own date; an answer without one counts as none.
            trustedToday_ = serverTime(request_->text());
            if (!trustedToday_) {
                CanUserGetGift = false;
                checked_ = true;
                co_return;
            }
            today = *trustedToday_;
        }
        if (!online) {
            // No gift without the check: the streak and the last gift's date stay as they are, so a
            // later start whose check works pays what is due then. The panel says why.
            CanUserGetGift = false;
            offline_ = true;
            if (giftText) giftText->text = "Error: no Internet connection!";
            if (giftHint) giftHint->text = "Go online to get\ntoday's gift!";
            startRoutine(ShowPanelBonus());
            checked_ = true;
            co_return;
        }
    }
    const DateTime yesterday = today.addDays(-1);
    if (yesterday.sameDate(LastGiftDateTime)) {
        CanUserGetGift = true;
        startRoutine(ShowPanelBonus());
    } else if (today.sameDate(LastGiftDateTime) || dateBefore(today, LastGiftDateTime)) {
        // Today's gift was taken. A device date before the last gift's means the clock is wrong, or
        // was set right after being ahead: nothing is paid either and the streak stays, so the next
        // gift comes on a later day.
        CanUserGetGift = false;
    } else {
        CanUserGetGift = true;
        DaysCount = 0;
        startRoutine(ShowPanelBonus());
    }
    checked_ = true;
}

void DailyGift::Start() {
    if (checked_) finishStart();
    else startRoutine(StartAfterCheck());
}

Routine DailyGift::StartAfterCheck() {
    auto checked = waitUntil([this] { return checked_; });
    co_await checked;
    finishStart();
}

void DailyGift::finishStart() {
    GetGift();
    const std::int32_t saved = ProtectedPrefs::GetInt("DaysCount");
    if (saved >= 1 && saved <= 5 && giftText && !offline_) giftText->text = dayMessage(saved);
}

void DailyGift::GetGift() {
    if (CanUserGetGift) {
        if (OnUserWantGift) OnUserWantGift(DaysCount);
        paid_ = true;
        DaysCount += 1;
        if (DaysCount == MaxDayCount) DaysCount = 0;
        LastGiftDateTime = trustedToday_ ? *trustedToday_ : Clock::now();
        CanUserGetGift = false;
    }
    Save();
}

void DailyGift::onGift(std::int32_t d) {
    if (d < 0 || d > 4) return;
    if (giftText) giftText->text = dayMessage(d + 1);
    // The gift goes onto the balance as it stands now, so coins added since creation are kept.
    const std::int32_t balance = ProtectedPrefs::HasKey("Coins") ? ProtectedPrefs::GetInt("Coins") : coinGift;
    ProtectedPrefs::SetInt("Coins", satAdd(balance, kGiftCoins[d]));
}

Routine DailyGift::ShowPanelBonus() {
    co_await waitSeconds(3.0f);
    show(giftProgress, true);
    if (AudiosManager::instance) AudiosManager::instance->PlayingSound("Push");
    co_await waitSeconds(4.0f);
    show(giftProgress, false);
}
