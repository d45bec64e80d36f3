// src/content/SaveNotice.h: the one short notice a player sees when this session's progress cannot
// be saved (a read-only or full disk, a file only readable): the game plays on with the store in memory.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/UI.h"

class Scene;

class SaveNotice : public Behaviour {
public:
    Ref<GameObject> panel;  // shown for `seconds` of real time, once per session
    Ref<Text> text;         // the store's few words
    float seconds = 4;

    // Whether the notice has been shown in this process (a new session starts it afresh).
    static inline bool shown = false;

protected:
    void Update() override;

private:
    float left_ = 0;
};

// The notice on a canvas of its own over everything, kept through scene loads.
GameObject& addSaveNotice(Scene& scene);
