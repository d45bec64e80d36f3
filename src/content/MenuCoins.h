// src/content/MenuCoins.h: the coins as the player reads them in the menu: the balance on the main
// menu, in the upgrade store and in the runner shop, counting to its new value after a purchase;
// buy buttons that look disabled while the balance does not cover them and answer a tap with a
// shake and "Not enough coins"; a sound on a purchase; a confirmation before a runner over 10 000.
//
// The buying itself stays with Menu and ShopMenu: these only watch the balance and wrap the taps.
#pragma once

#include "content/UiBehaviours.h"
#include "content/UiKit.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/UI.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class Menu;
class ShopMenu;

namespace menucoins {

// The saved balance ("Coins"), 0 when there is none.
std::int32_t balance();

// Greys a buy button over while the balance does not cover `price` (nothing: not for sale, as an
// upgrade at its top level); the button stays live so that a tap on it can be answered.
class AffordLook : public Behaviour {
public:
    std::function<std::optional<std::int32_t>()> price;
    Ref<GameObject> cover;  // the grey layer over the button
    bool affordable() const;

protected:
    void LateUpdate() override;
};

// Makes `buy` a buy button with the look and the answers above: a tap the balance does not cover
// shakes it and shows "Not enough coins" (and still calls its operation, which buys nothing), one
// on an upgrade at its top level says "Fully upgraded!"; a tap that buys plays "Power". `confirm`, when given, is asked
// before the operation runs and may run it later itself (the runner prompt).
AffordLook& makeBuyButton(Button& buy, std::function<std::optional<std::int32_t>()> price, ui::Notice& notice,
                          const std::function<bool(std::function<void()>)>& confirm = nullptr);

// A pill with a coin and the counting balance.
ui::CoinCounter& balancePill(Scene& s, GameObject& parent, const std::string& name, const ui::Place& place, int fontSize);

// A counting balance on an existing text (the upgrade store's, which Menu also writes).
ui::CoinCounter& countOn(Text& text);

// The price of an upgrade from its price label: "1000" .. "9000"; nothing for "Full!".
std::optional<std::int32_t> labelPrice(const std::string& label);

}  // namespace menucoins
