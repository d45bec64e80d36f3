// src/content/SplashScene.h: the first scene: the advert component and the splash screen.
#pragma once

class GameObject;
class Scene;

void buildSplashScene(Scene& scene);

// The object with the game's AdsManager, as the splash scene leaves it for every later scene.
GameObject& addAdsManager(Scene& scene);
