/*
 * Turns the Escape key into a button click: addBackKey collects the buttons once, and Update hands
 * them on when the key goes down.
 */
#include "content/BackKey.h"

#include "platform/Input.h"

void BackKey::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) Button::clickFirstLive(buttons);
}

GameObject* findDescendant(GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (GameObject* c : root.children())
        if (GameObject* found = findDescendant(*c, name)) return found;
    return nullptr;
}

BackKey& addBackKey(GameObject& holder, std::initializer_list<const char*> buttonNames) {
    BackKey& key = holder.add<BackKey>();
    // A name without an object, or whose object has no Button, is skipped.
    for (const char* name : buttonNames)
        if (GameObject* o = findDescendant(holder, name))
            if (Button* b = o->get<Button>()) key.buttons.push_back(b);
    return key;
}
