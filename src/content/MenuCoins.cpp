/*
 * Ties coin displays and buy buttons to one saved balance, read afresh at each use instead of
 * being cached here. makeBuyButton replaces a button's onClick with a wrapper around the old one,
 * so the button's operation must be set before the call. The same price function then drives both
 * the grey cover and the answer to a tap.
 */
#include "content/MenuCoins.h"

#include "content/UiArt.h"
#include "content/UiKit.h"
#include "flow/AudiosManager.h"
#include "meta/ProtectedPrefs.h"

#include <charconv>

namespace menucoins {

std::int32_t balance() { return ProtectedPrefs::GetInt("Coins"); }

bool AffordLook::affordable() const {
    // No price counts as affordable, so a button with nothing left to sell is not greyed; a
    // balance equal to the price passes too.
    const std::optional<std::int32_t> p = price ? price() : std::nullopt;
    return !p || balance() >= *p;
}

void AffordLook::LateUpdate() {
    if (!cover) return;
    const bool grey = !affordable();
    if (cover->activeSelf() != grey) cover->setActive(grey);
}

AffordLook& makeBuyButton(Button& buy, std::function<std::optional<std::int32_t>()> price, ui::Notice& notice,
                          std::function<bool(std::function<void()>)> confirm) {
    GameObject& o = buy.gameObject();
    const Image* edge = o.get<Image>();
    GameObject& cover = ui::panel(o.scene(), o, "Disabled", ui::Place::fill(), {0.30f, 0.33f, 0.40f, 0.62f},
                                  edge ? edge->cornerRadius : 24);
    // The cover lies over the button and must let taps through, or a greyed button could not
    // answer them.
    cover.get<Image>()->raycastTarget = false;
    cover.setActive(false);
    AffordLook& look = o.add<AffordLook>();
    look.price = std::move(price);
    look.cover = cover;
    ui::Shake& shake = o.add<ui::Shake>();

    std::function<void()> op = std::move(buy.onClick);
    Ref<AffordLook> lookRef = &look;
    Ref<ui::Shake> shakeRef = &shake;
    Ref<ui::Notice> noticeRef = &notice;
    buy.onClick = [op, lookRef, shakeRef, noticeRef, confirm] {
        if (lookRef && lookRef->price && !lookRef->price()) {  // at its top level: nothing left to buy
            if (noticeRef) noticeRef->show("Fully upgraded!");
            if (op) op();
            return;
        }
        if (lookRef && !lookRef->affordable()) {
            if (shakeRef) shakeRef->start();
            if (noticeRef) noticeRef->show("Not enough coins");
            if (op) op();  // buys nothing, as before
            return;
        }
        auto doBuy = [op] {
            // The operation returns no result, so a drop in the balance is the sign of a purchase.
            // The lambda owns a copy of op, which lets the prompt run it after this tap has ended.
            const std::int32_t before = balance();
            if (op) op();
            if (balance() < before && AudiosManager::instance) AudiosManager::instance->PlayingSound("Power");
        };
        if (confirm && confirm(doBuy)) return;  // the prompt buys on its yes
        doBuy();
    };
    return look;
}

ui::CoinCounter& balancePill(Scene& s, GameObject& parent, const std::string& name, const ui::Place& place, int fontSize) {
    // Everything scales from the height: 104 gives a corner radius of 52, a 94-unit coin and text
    // starting 110 from the left.
    const float h = place.offsetMax.y - place.offsetMin.y;
    GameObject& pill = ui::panel(s, parent, name, place, ui::palette::hudPill, h / 2);
    ui::picture(s, pill, "Icon", ui::Place::from(ui::kLeft, h / 2 + 2, 0, h - 10, h - 10), uiart::icon("coin"));
    Text& text = ui::raisedLabel(s, pill, "Coins", "0", {{0, 0}, {1, 1}, {h + 6, 0}, {-h / 2, 0}}, fontSize,
                                 ui::palette::accent);
    return countOn(text);
}

ui::CoinCounter& countOn(Text& text) {
    ui::CoinCounter& c = text.gameObject().add<ui::CoinCounter>();
    c.text = &text;
    c.value = [] { return balance(); };
    return c;
}

std::optional<std::int32_t> labelPrice(const std::string& label) {
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(label.data(), label.data() + label.size(), v);
    // The whole label must be one positive number: "1000" gives 1000, while "10 000" stops at the
    // space and gives nothing.
    if (ec != std::errc() || end != label.data() + label.size() || v <= 0) return std::nullopt;
    return v;
}

}  // namespace menucoins
