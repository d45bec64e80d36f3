// Placeholder UI layout and dispatch: replaced by the full implementation.
#include "platform/UI.h"

#include "platform/Input.h"
#include "platform/Scene.h"

#include <algorithm>

float Canvas::scaleFactor() const {
    return std::min(float(Screen::width) / referenceSize.x, float(Screen::height) / referenceSize.y);
}

Rect UIRect::screenRect() const { return {0, 0, float(Screen::width), float(Screen::height)}; }

void Image::setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

void Button::dispatch(Scene& /*scene*/) {}
