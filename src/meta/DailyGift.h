// src/meta/DailyGift.h: a coin gift once per calendar day, growing over a five-day streak.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/UI.h"
#include "platform/services/Clock.h"
#include "platform/services/Http.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DailyGift : public Behaviour {
public:
    bool UseOnlineTime = false;
    // The time service is the game's own server: the date of its answer is today's, whatever the
    // device's clock says (moving the phone's clock earns nothing).
    bool TrustedTime = false;
    std::function<void(std::int32_t)> OnUserWantGift;
    Ref<Text> giftText;
    Ref<GameObject> giftProgress;
    // The panel's second line: it says when to come back, and what to do when the check failed.
    Ref<Text> giftHint;

    // The time service: its address (scheme and host) and account name, from the settings.
    std::string timeServiceUrl;
    std::string timeServiceUser;

    // The address of the online check: path "/timezoneJSON" with its fixed query.
    std::string OnlineTimeUrl() const;
    // Whether the check at creation has reached its outcome (it waits for the online answer).
    bool checkDone() const { return checked_; }
    // A gift was paid at this start.
    bool giftPaid() const { return paid_; }

    // The message of gift day 1..5 ("DAY 1: Your bonus + 300 Golds").
    static std::string dayMessage(std::int32_t day);
    static std::int32_t dayCoins(std::int32_t day);

protected:
    void Awake() override;
    void Start() override;

private:
    void Load();
    void Save();
    void GetGift();
    Routine Check(std::function<void(std::int32_t)> callback);
    void onGift(std::int32_t d);
    Routine ShowPanelBonus();
    Routine StartAfterCheck();
    void finishStart();

    std::int32_t DaysCount = 0;
    std::int32_t MaxDayCount = 5;
    DateTime LastGiftDateTime;  // year 1: no gift yet
    bool CanUserGetGift = false;
    std::int32_t coinGift = 0;
    std::optional<DateTime> trustedToday_;  // the server's date, once it answered
    bool checked_ = false;
    bool paid_ = false;
    bool offline_ = false;  // the online check failed: the panel keeps its message
    std::shared_ptr<HttpGet> request_;
};
