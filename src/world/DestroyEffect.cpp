/*
 * Schedules its object's removal in Start, so time must be set before then.
 */
#include "world/DestroyEffect.h"

#include "platform/runtime/Scene.h"

void DestroyEffect::Start() { scene().destroy(&gameObject(), time); }
