// src/content/Sky.h: the sky over the street.
//
// A picture hung in front of the camera, beyond everything the camera sees, that moves with it: a
// gradient from the horizon's colour (the fog's, where the street fades out) up to a deeper blue,
// with soft clouds low over the horizon. The fog leaves it alone.
#pragma once

#include "platform/runtime/Render.h"
#include "platform/runtime/Scene.h"

// Hangs the sky on `camera`, whose pitch (degrees down, as the scene keeps it) puts the horizon on
// the screen.
GameObject& buildSky(Scene& scene, GameObject& camera, float pitch, Color horizon);
// Paints the sky's picture for that pitch and horizon ahead, so that hanging it finds it made. Safe
// on a thread of its own.
void prepareSky(float pitch, Color horizon);
