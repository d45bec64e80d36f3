// src/content/Props.h: what the runner carries during power-ups and rides, and its two effects.
//
// Each prop hangs on a joint of a model built by buildRunnerModel and starts hidden; the controller
// shows and hides it. The props take their colours from vertex colours over the skins' white
// swatch, so a skin laid on the whole model leaves them as they are. Flames, the propeller, the
// magnet's sparks and the shield's ring move by clips of their own, which play whenever the prop is
// shown.
#pragma once

#include "platform/runtime/Scene.h"

namespace characters {

struct RunnerProps {
    GameObject* jpuckObject;   // the jet pack on the back, for the fly ride
    GameObject* planeObject;   // the little plane under the hips, for the plane ride
    GameObject* magnetObject;  // the magnet in the right hand
    GameObject* lTap;          // the spring boots on the left and right feet
    GameObject* rTap;
    GameObject* dieEffect;     // stars circling over the head
    GameObject* dieSpin;       // the child of dieEffect that should spin (FX_Die, rate kDieSpin)
    GameObject* shieldEffect;  // a bubble round the whole runner
};

// The spin of the stars over a fallen runner, degrees per second about the spinning child's axes.
inline constexpr Vector3 kDieSpin{0, 240, 0};

RunnerProps buildRunnerProps(Scene& scene, GameObject& model);

GameObject& buildJetPack(Scene& scene, GameObject& model);
GameObject& buildPlane(Scene& scene, GameObject& model);
GameObject& buildMagnet(Scene& scene, GameObject& model);
GameObject& buildBoot(Scene& scene, GameObject& model, bool left);
GameObject& buildDieEffect(Scene& scene, GameObject& model);
GameObject& buildShieldEffect(Scene& scene, GameObject& model);

}  // namespace characters
