// src/content/SplashScene.h: the first scene: the advert component and the splash screen.
#pragma once

class GameObject;
class Scene;

void buildSplashScene(Scene& scene);

// The object with the game's AdsManager, as the splash scene leaves it for every later scene (a
// session that starts another scene directly adds it so).
GameObject& addAdsManager(Scene& scene);
