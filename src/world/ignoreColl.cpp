/*
 * Deactivates obstacles on the stay callback, so one already inside when the shield starts goes
 * too.
 */
#include "world/ignoreColl.h"

#include "flow/GameFlags.h"
#include "platform/physics/Physics.h"

void ignoreColl::OnTriggerStay(Collider& other) {
    if (other.gameObject().compareTag("Obstracles") && GameFlags::SaveMe && !GameFlags::pause)
        other.gameObject().setActive(false);
}
