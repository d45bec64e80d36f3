/*
 * Bakes a jointed body into one mesh on the CPU. LateUpdate calls rebuild while the target
 * renderer is live. rebuild lays out texture coordinates, colours and faces when the vertex total
 * changes, then moves positions and normals from joint space into this object's space on every
 * run.
 */
#include "content/RigidSkin.h"

void RigidSkin::LateUpdate() {
    if (MeshRenderer* r = target.get(); r && r->isLive()) rebuild();
}

void RigidSkin::rebuild() {
    MeshRenderer* r = target.get();
    if (!r) return;
    if (!r->mesh) r->mesh = std::make_shared<Mesh>();
    Mesh& out = *r->mesh;
    size_t total = 0;
    bool coloured = false;
    for (const Part& p : parts)
        if (p.mesh) {
            total += p.mesh->vertices.size();
            coloured = coloured || !p.mesh->colors.empty();
        }
    // The parts' corners keep their texture coordinates, colours and faces: lay those out once.
    if (builtVertices_ != total || out.vertices.size() != total) {
        out.vertices.assign(total, Vector3(0));
        out.normals.assign(total, Vector3(0, 1, 0));
        out.uv.clear();
        out.colors.clear();
        out.indices.clear();
        for (const Part& p : parts) {
            if (!p.mesh) continue;
            // Counted from the texture coordinates, which grow by one per vertex; out.vertices
            // already has its full size here. With parts of 8 and 12 vertices the second part's
            // faces start at 8.
            const auto base = static_cast<std::uint32_t>(out.uv.size());
            const Mesh& m = *p.mesh;
            for (size_t i = 0; i < m.vertices.size(); ++i) {
                out.uv.push_back(i < m.uv.size() ? m.uv[i] : Vector2(0));
                if (coloured) out.colors.push_back(i < m.colors.size() ? m.colors[i] : Color::white());
            }
            for (auto idx : m.indices)
                if (idx < m.vertices.size()) out.indices.push_back(base + idx);
        }
        builtVertices_ = total;
    }
    const glm::mat4 toLocal = glm::inverse(gameObject().localToWorld());
    size_t at = 0;
    for (const Part& p : parts) {
        if (!p.mesh) continue;
        const GameObject* j = p.joint.get();
        // A part without a joint gets the identity, so its mesh is taken as already in this
        // object's space.
        const glm::mat4 m = j ? toLocal * j->localToWorld() : glm::mat4(1);
        // Joints turn and scale evenly, so normals only need the scale taken out once per part.
        const float scale = glm::length(Vector3(m[0]));
        // A joint scaled to nothing would divide by zero here, so its matrix is left unscaled.
        const glm::mat3 n = glm::mat3(m) * (scale > 1e-6f ? 1 / scale : 1.0f);
        const Mesh& src = *p.mesh;
        const bool hasNormals = src.normals.size() == src.vertices.size();
        for (size_t i = 0; i < src.vertices.size(); ++i, ++at) {
            out.vertices[at] = Vector3(m * glm::vec4(src.vertices[i], 1));
            out.normals[at] = hasNormals ? n * src.normals[i] : Vector3(0, 1, 0);
        }
    }
    ++out.version;
}
