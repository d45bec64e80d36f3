// src/content/RigidSkin.h: one renderer for a jointed body.
//
// Each part is a mesh carried rigidly by a joint. After every frame's updates (when the clips have
// posed the joints) the skin rebuilds its renderer's mesh from the parts, in the space of its own
// object, so that switching that one renderer off hides the whole body. Nothing is rebuilt while
// the renderer is switched off. Joints may turn and scale evenly, not squash (normals assume it).
#pragma once

#include "platform/runtime/Render.h"

#include <memory>
#include <vector>

class RigidSkin : public Component {
public:
    struct Part {
        Ref<GameObject> joint;
        std::shared_ptr<const Mesh> mesh;  // in the joint's space
    };
    std::vector<Part> parts;
    Ref<MeshRenderer> target;  // the renderer whose mesh is rebuilt

    // Rebuilds the mesh from the joints' current placement.
    void rebuild();

protected:
    void LateUpdate() override;

private:
    size_t builtVertices_ = 0;
};
