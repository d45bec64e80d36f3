/*
 * Polls Escape each frame and forwards a press to clickBack.
 */
#include "content/BackKey.h"

#include "platform/runtime/Input.h"
#include "platform/runtime/UI.h"

void BackKey::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) Button::clickBack(scene());
}
