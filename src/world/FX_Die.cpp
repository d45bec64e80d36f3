/*
 * Scales the turn by frame time: 90 degrees per second gives 1.8 in a 0.02 s frame.
 */
#include "world/FX_Die.h"

#include "platform/Time.h"

void FX_Die::Update() { gameObject().rotate(rotation * Time::deltaTime); }
