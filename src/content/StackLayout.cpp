/*
 * Recomputes the column in every late update, so hidden or dying children leave no gap.
 */
#include "content/StackLayout.h"

#include "platform/runtime/UI.h"

void StackLayout::LateUpdate() {
    int i = 0;
    for (GameObject* child : gameObject().children()) {
        if (!child->activeSelf() || child->destroyPending()) continue;
        auto* rect = child->get<UIRect>();
        if (!rect) continue;
        // Offsets run down from the parent's top edge: by default child 1 spans -144 to -274.
        const float top = -float(i) * (slot.y + spacing);
        rect->anchorMin = rect->anchorMax = {0, 1};
        rect->offsetMin = {0, top - slot.y};
        rect->offsetMax = {slot.x, top};
        ++i;
    }
}
