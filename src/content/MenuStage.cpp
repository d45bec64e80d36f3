/*
 * Builds a street scene as up to three merged, vertex-coloured meshes: ground, houses with trees,
 * and an optional stand. buildStage sets the shared RenderSettings, then passes a Shapes collector
 * to each helper, which appends scaled primitives to it. Only when a collector is full does it
 * become a child object of the returned root. Placement is plain world units with the street along
 * z, so the widths in street, house and block have to agree.
 */
#include "content/MenuStage.h"

#include "platform/runtime/Render.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cmath>

namespace {

constexpr Color kSky{0.56f, 0.79f, 1.0f, 1};

// One mesh of coloured boxes and shapes: the whole set draws in a few calls.
struct Shapes {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

    // Scale applies first, then yaw, then the move, so a stretched part turns as a whole. Colours
    // are kept at one per vertex: the list grows to the new vertex count, and only the entries
    // from the old count on take c.
    void add(const Mesh& part, Vector3 at, Color c, Vector3 scale = {1, 1, 1}, float yaw = 0) {
        glm::mat4 t = glm::translate(glm::mat4(1), at);
        if (yaw != 0) t = glm::rotate(t, glm::radians(yaw), {0, 1, 0});
        t = glm::scale(t, scale);
        const size_t from = mesh->vertices.size();
        mesh->append(part, t);
        mesh->colors.resize(mesh->vertices.size(), Color::white());
        for (size_t i = from; i < mesh->colors.size(); ++i) mesh->colors[i] = c;
    }
    void box(Vector3 centre, Vector3 size, Color c) {
        static const auto unit = Mesh::box();
        add(*unit, centre, c, size);
    }
    // Hands over the shared mesh pointer, not a copy, so call it once all shapes are in.
    GameObject& object(Scene& s, GameObject& parent, const char* name) {
        GameObject& o = s.create(name, &parent);
        o.add<MeshRenderer>(mesh, std::make_shared<Material>("lit", Color::white()));
        return o;
    }
};

Color rgb(int r, int g, int b) { return {float(r) / 255, float(g) / 255, float(b) / 255, 1}; }
// A k above 1 brightens instead, as the upper tree crown does with 1.12; nothing is clamped.
Color darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

const std::array<Color, 6> kWalls{rgb(250, 146, 118), rgb(138, 214, 178), rgb(140, 190, 250),
                                  rgb(255, 218, 128), rgb(190, 160, 242), rgb(255, 184, 140)};

// The street: asphalt, lane marks, kerbs and pavements, lawns, on a wide green ground.
void street(Shapes& g, float length) {
    // The strips run from z = -20 to z = length: for 96, mid is 38 and len is 116.
    const float mid = length / 2 - 10, len = length + 20;
    g.box({0, -0.1f, mid}, {200, 0.2f, len + 60}, rgb(120, 196, 96));
    g.box({0, 0.0f, mid}, {6.4f, 0.04f, len}, rgb(86, 92, 112));
    // The spacing of 3 divides kStagePeriod (24 / 3 = 8), so the marks also line up after a camera
    // jump of one period.
    for (float z = -8; z < length; z += 3)
        for (float x : {-1.0f, 1.0f}) g.box({x, 0.03f, z}, {0.12f, 0.02f, 1.4f}, rgb(240, 240, 232));
    for (float side : {-1.0f, 1.0f}) {
        // Outward from the centre the strips meet edge to edge: asphalt to 3.2, kerb to 3.4,
        // pavement to 5.2, lawn to 6.2, where the house fronts stand.
        g.box({side * 3.3f, 0.08f, mid}, {0.2f, 0.16f, len}, rgb(200, 196, 186));
        g.box({side * 4.3f, 0.06f, mid}, {1.8f, 0.12f, len}, rgb(226, 220, 206));
        g.box({side * 5.7f, 0.02f, mid}, {1.0f, 0.06f, len}, rgb(104, 184, 84));
    }
}

// A house fronting the street at x = side * 6.2, from z0 to z0 + width.
void house(Shapes& g, float side, float z0, float width, float height, Color wall) {
    constexpr float kDepth = 5;
    const float x = side * (6.2f + kDepth / 2), cz = z0 + width / 2;
    g.box({x, height / 2, cz}, {kDepth, height, width}, wall);
    g.box({x, height + 0.15f, cz}, {kDepth + 0.4f, 0.3f, width + 0.4f}, darker(wall, 0.72f));
    g.box({x, height + 0.55f, cz}, {kDepth - 1.2f, 0.5f, width - 1.4f}, darker(wall, 0.86f));
    // Slightly in front of the wall at 6.2, so the 0.1 thick windows and door stick out 0.08
    // towards the street.
    const float face = side * 6.17f;
    // Windows in rows, a door on the ground floor.
    const int columns = std::max(1, int((width - 0.8f) / 1.7f));
    // A width of 7 gives int(6.2 / 1.7) = 3 columns, 2.13 apart. The minimum of one column keeps
    // this division valid for narrow houses.
    const float step = (width - 0.6f) / float(columns);
    // A height of 7.5 gives rows at 2.6 and 4.7; the next, 6.8, would pass the limit of 6.7.
    for (float y = 2.6f; y < height - 0.8f; y += 2.1f)
        for (int i = 0; i < columns; ++i) {
            const float z = z0 + 0.3f + step * (float(i) + 0.5f);
            g.box({face, y, z}, {0.1f, 1.1f, 0.9f}, rgb(64, 82, 128));
            g.box({face - side * 0.02f, y + 0.15f, z}, {0.1f, 0.5f, 0.7f}, rgb(196, 230, 255));
        }
    g.box({face, 0.95f, cz}, {0.1f, 1.9f, 1.1f}, rgb(120, 78, 52));
    g.box({face - side * 0.3f, 2.05f, cz}, {0.6f, 0.08f, 1.6f}, darker(wall, 0.6f));
}

void tree(Shapes& g, Vector3 at, float size, Color leaves) {
    static const auto crown = Mesh::sphere(0.5f, 7, 4);
    g.box(at + Vector3(0, 0.6f * size, 0), {0.22f * size, 1.2f * size, 0.22f * size}, rgb(126, 86, 56));
    g.add(*crown, at + Vector3(0, 1.75f * size, 0), leaves, Vector3(1.9f * size, 1.7f * size, 1.9f * size), 20);
    g.add(*crown, at + Vector3(0.1f, 2.5f * size, 0.05f), darker(leaves, 1.12f), Vector3(1.2f * size), 50);
}

// One period of the street's sides: houses and trees, the same every kStagePeriod units.
void block(Shapes& g, float z0, int seed) {
    struct Lot {
        float z, width, height;
    };
    // Lots leave gaps of 0.6 and end at 23.4, so the same gap remains before the next block at 24.
    const Lot left[] = {{0, 7, 7.5f}, {7.6f, 6, 4.6f}, {14.2f, 9.2f, 9.5f}};
    const Lot right[] = {{0, 5.4f, 5.2f}, {6, 8.4f, 8.6f}, {15, 8.4f, 4.2f}};
    for (int i = 0; i < 3; ++i) {
        // The offsets 0 to 2 here and 3 to 5 opposite give the six houses of a block six different
        // wall colours.
        house(g, -1, z0 + left[i].z, left[i].width, left[i].height, kWalls[size_t(seed + i) % kWalls.size()]);
        house(g, 1, z0 + right[i].z, right[i].width, right[i].height, kWalls[size_t(seed + i + 3) % kWalls.size()]);
    }
    tree(g, {-5.7f, 0, z0 + 3.5f}, 1.1f, rgb(84, 170, 74));
    tree(g, {5.7f, 0, z0 + 9.5f}, 1.0f, rgb(96, 182, 70));
    tree(g, {-5.7f, 0, z0 + 15.5f}, 0.9f, rgb(74, 160, 84));
    tree(g, {5.7f, 0, z0 + 20.8f}, 1.15f, rgb(90, 176, 78));
}

// The runner's stand: a white disc on a gold ring, its top where the runner's feet are.
void podium(Shapes& g) {
    static const auto disc = Mesh::cylinder(0.5f, 1, 28);
    g.add(*disc, {0, 0.1f, 0}, rgb(240, 176, 40), {1.9f, 0.2f, 1.9f});
    g.add(*disc, {0, 0.26f, 0}, rgb(250, 248, 240), {1.7f, 0.18f, 1.7f});
    g.add(*disc, {0, 0.355f, 0}, rgb(120, 210, 255), {1.25f, 0.01f, 1.25f});
}

}  // namespace

Color stageSky() { return kSky; }

GameObject& buildStage(Scene& s, const StageOptions& options) {
    RenderSettings::lightDirection = {-0.45f, -1.0f, 0.55f};
    RenderSettings::lightColor = {1, 0.97f, 0.9f, 1};
    RenderSettings::ambient = {0.52f, 0.55f, 0.64f, 1};
    // Fog matches the sky, so distant houses fade into the background instead of ending at a
    // visible edge.
    RenderSettings::fogColor = kSky;
    RenderSettings::fogStart = 26;
    RenderSettings::fogEnd = 84;

    GameObject& root = s.create("Stage");
    Shapes ground;
    street(ground, options.length);
    ground.object(s, root, "Street");

    Shapes sides;
    // Length 96 puts blocks at 3, 27, 51 and 75. The seed stays 0 because differing wall colours
    // would show when the camera jumps back a period.
    for (float z = 3; z < options.length; z += kStagePeriod) block(sides, z, 0);
    // Behind the camera the street needs its houses too, for a camera that looks back or glides.
    block(sides, 3 - kStagePeriod, 0);
    sides.object(s, root, "Houses");

    if (options.podium) {
        Shapes stand;
        podium(stand);
        stand.object(s, root, "Podium");
    }
    return root;
}
