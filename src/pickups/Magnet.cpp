#include "pickups/Magnet.h"

#include "flow/GameFlags.h"
#include "platform/runtime/Time.h"
#include "run/RunState.h"

void Magnet::OnTriggerStay(Collider& other) {
    if (!other.gameObject().compareTag("Coin")) return;
    // A dead runner draws no coins: after the game over nothing more is earned.
    if (!RunState::iMagnet || GameFlags::pause || RunState::iDie) return;
    isLoop = true;
    b = other;
    startRoutine(Com());
}

Routine Magnet::Com() {
    // Neither the magnet flag nor the pause is looked at here: a pull under way finishes.
    while (isLoop) {
        Collider* target = b.get();
        if (!target || !magnetAbsorbPos) co_return;  // collected and gone
        GameObject& coin = target->gameObject();
        const Vector3 to = magnetAbsorbPos->position();
        coin.setPosition(mathf::lerp(coin.position(), to, RunState::speed * Time::smoothDeltaTime));
        coin.setLocalScale(mathf::lerp(coin.localScale(), Vector3(0.1f), RunState::speed / 6 * Time::smoothDeltaTime));
        if (mathf::distance(coin.position(), to) < 4) isLoop = false;
        co_await nextFrame();
    }
}
