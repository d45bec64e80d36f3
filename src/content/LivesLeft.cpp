/*
 * Polls the saved "Potatos" count on enabling and at each update, so a change needs no signal.
 */
#include "content/LivesLeft.h"

#include "meta/ProtectedPrefs.h"
#include "platform/runtime/UI.h"

#include <fmt/format.h>

std::string LivesLeft::textFor(std::int32_t lives) {
    if (lives == 1) return "You have 1 extra life";
    // A negative count reads as zero: -2 gives "0 extra lives".
    return fmt::format("You have {} extra lives", lives < 0 ? 0 : lives);
}

void LivesLeft::OnEnable() { show(); }
void LivesLeft::Update() { show(); }

void LivesLeft::show() {
    if (text) text->text = textFor(ProtectedPrefs::GetInt("Potatos"));
}
