/*
 * Acts on every stay report, not just on entry, so obstacles already inside when SaveMe turns on
 * go too.
 */
#include "world/ignoreColl.h"

#include "flow/GameControll.h"
#include "platform/Physics.h"

void ignoreColl::OnTriggerStay(Collider& other) {
    if (other.gameObject().compareTag("Obstracles") && GameControll::SaveMe && !GameControll::pause)
        other.gameObject().setActive(false);
}
