// tests/support/MenuSession.h: the options of a menu scene started on a first start's day, with
// adverts off and the given presses.
#pragma once

#include "app/Session.h"
#include "support/HeadlessGame.h"

#include <string>
#include <vector>

inline SimOptions menuSessionOptions(std::vector<std::string> presses, double seconds, const std::string& dataDir = "") {
    resetGameState();
    SimOptions o;
    o.scene = "start";
    o.seconds = seconds;
    o.now = "2026-12-24T09:00:00";
    o.ads = "off";
    o.presses = std::move(presses);
    o.common.dataDir = dataDir;
    return o;
}
