#include "content/BackKey.h"

#include "platform/Input.h"
#include "platform/UI.h"

void BackKey::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) Button::clickBack(scene());
}
