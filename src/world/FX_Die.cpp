/*
 * Turns its object by rotation scaled with deltaTime, whatever the frame rate.
 */
#include "world/FX_Die.h"

#include "platform/runtime/Time.h"

void FX_Die::Update() { gameObject().rotate(rotation * Time::deltaTime); }
