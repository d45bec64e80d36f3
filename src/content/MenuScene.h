// src/content/MenuScene.h: the main menu scene ("start").
#pragma once

#include "platform/runtime/Scene.h"

void buildMenuScene(Scene& scene);
