// src/app/RunnerView.h: whether the camera sees the runner, for `sim`'s runner_occluded_pct.
//
// The runner is hidden in a frame when the segment from the drawing camera to the runner's chest
// (the character mover's centre, a quarter of its height up) meets a solid collider. The bar the
// runner is rolling under does not count: while a roll is on, a collider standing over the runner's
// place and above its chest is looked through.
#pragma once

class Scene;

struct RunnerView {
    bool measured = false;  // the scene has a live camera and a runner with its mover
    bool occluded = false;
};

RunnerView runnerView(Scene& scene);
