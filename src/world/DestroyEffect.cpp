/*
 * Schedules the destruction once, at start, so time must be set before then.
 */
#include "world/DestroyEffect.h"

#include "platform/Scene.h"

void DestroyEffect::Start() { scene().destroy(&gameObject(), time); }
