// The street's piece templates, one function per template, each a table of boxes read top to bottom.
// Meshes and materials are made once per template; every spawned copy shares them.
#include "content/TrackPieces.h"

#include "content/Creatures.h"
#include "content/ModelKit.h"
#include "content/StreetArt.h"
#include "pickups/Catalogue.h"
#include "platform/core/PortableMath.h"
#include "platform/physics/Physics.h"
#include "world/AnimPl.h"
#include "world/DestroyEffect.h"
#include "world/FX_Die.h"
#include "world/ObRandom.h"
#include "world/SetAnimationSpeed.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace track {
namespace {

// ---- the look ----

struct Paint {
    const char* name;
    Color color;
};

const Paint kPaints[] = {
    // Street.
    {"road", {0.33f, 0.34f, 0.37f, 1}},
    {"marking", {0.94f, 0.94f, 0.88f, 1}},
    {"sidewalk", {0.63f, 0.61f, 0.58f, 1}},
    {"kerb", {0.8f, 0.8f, 0.82f, 1}},
    {"plaza", {0.72f, 0.68f, 0.62f, 1}},
    {"grass", {0.36f, 0.62f, 0.3f, 1}},
    // Obstacles.
    {"barrier", {0.86f, 0.16f, 0.12f, 1}},
    {"stripe", {0.96f, 0.96f, 0.96f, 1}},
    {"bar", {0.96f, 0.74f, 0.1f, 1}},
    {"post", {0.3f, 0.3f, 0.33f, 1}},
    {"sign", {0.14f, 0.42f, 0.78f, 1}},
    {"wagon", {0.22f, 0.46f, 0.74f, 1}},
    {"wagonTrim", {0.86f, 0.87f, 0.9f, 1}},
    {"truck", {0.9f, 0.5f, 0.12f, 1}},
    {"truckCab", {0.24f, 0.26f, 0.3f, 1}},
    {"lava", {1.0f, 0.36f, 0.04f, 1}},
    {"lavaCrust", {0.28f, 0.12f, 0.08f, 1}},
    {"tram", {0.82f, 0.2f, 0.18f, 1}},
    {"tramWindow", {0.78f, 0.86f, 0.9f, 1}},
    {"container", {0.2f, 0.52f, 0.44f, 1}},
    {"containerRib", {0.14f, 0.38f, 0.32f, 1}},
    {"crate", {0.72f, 0.55f, 0.32f, 1}},
    {"crateBand", {0.42f, 0.3f, 0.17f, 1}},
    // Buildings.
    {"brick", {0.63f, 0.31f, 0.25f, 1}},
    {"cream", {0.9f, 0.84f, 0.7f, 1}},
    {"teal", {0.3f, 0.56f, 0.56f, 1}},
    {"towerGrey", {0.56f, 0.58f, 0.62f, 1}},
    {"towerBlue", {0.42f, 0.55f, 0.7f, 1}},
    {"towerSand", {0.8f, 0.72f, 0.56f, 1}},
    {"roof", {0.26f, 0.23f, 0.23f, 1}},
    {"window", {0.2f, 0.3f, 0.43f, 1}},
    {"windowLit", {1.0f, 0.86f, 0.52f, 1}},
    {"glass", {0.55f, 0.72f, 0.82f, 1}},
    {"awningRed", {0.8f, 0.24f, 0.28f, 1}},
    {"awningGreen", {0.24f, 0.6f, 0.38f, 1}},
    {"lampPost", {0.2f, 0.2f, 0.23f, 1}},
    {"lampGlow", {1.0f, 0.95f, 0.72f, 1}},
    {"trunk", {0.42f, 0.29f, 0.18f, 1}},
    {"leaves", {0.22f, 0.52f, 0.26f, 1}},
    {"fence", {0.9f, 0.9f, 0.86f, 1}},
    // Pickups and effects.
    {"coin", {1.0f, 0.8f, 0.12f, 1}},
    {"coinRim", {0.93f, 0.6f, 0.06f, 1}},
    {"coinStar", {1.0f, 0.95f, 0.55f, 1}},
    {"spark", {1.0f, 0.95f, 0.55f, 1}},
    {"zombie", {0.46f, 0.58f, 0.42f, 1}},
};

// The paints with a material of their own: for meshes that carry tints rather than colours.
const char* const kOwnMaterials[] = {"zombie", "beast"};

// ---- parts ----

enum class Role { Look, Floor, Obstacle, Lava };

const char* tagOf(Role role) {
    switch (role) {
    case Role::Floor: return "Floor";
    case Role::Obstacle: return "Obstracles";
    case Role::Lava: return "Lava";
    case Role::Look: break;
    }
    return "Scenery";
}

// One box of a piece as a table gives it, centred at `centre` in the piece's space. `on` names the
// part it hangs from (shown and hidden with it); a part without paint draws nothing.
struct Box {
    const char* name;
    Vector3 centre;
    Vector3 size;
    const char* paint;
    Role role = Role::Look;
    const char* on = nullptr;
};

// A part with its mesh made: what a template keeps and builds every copy from.
struct Part {
    std::string name;
    Vector3 centre;
    Vector3 size;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    Role role = Role::Look;
    std::string on;
};

using Parts = std::vector<Part>;

// The mesh with every vertex in one colour.
std::shared_ptr<Mesh> coloured(std::shared_ptr<Mesh> mesh, Color c) {
    mesh->colors.assign(mesh->vertices.size(), c);
    return mesh;
}

void add(Parts& parts, const StreetLook& look, const Box& b) {
    Part p{b.name, b.centre, b.size, nullptr, nullptr, b.role, b.on ? b.on : ""};
    if (b.paint) {
        p.mesh = coloured(Mesh::box(b.size), look.color(b.paint));
        p.material = look.street;
    }
    parts.push_back(std::move(p));
}

void add(Parts& parts, const StreetLook& look, std::initializer_list<Box> boxes) {
    for (const Box& b : boxes) add(parts, look, b);
}

// A part drawn with a mesh made of many boxes, already placed in the piece's space.
void addMerged(Parts& parts, const StreetLook& look, const char* name, std::shared_ptr<Mesh> mesh, const char* paint) {
    if (paint) coloured(mesh, look.color(paint));
    parts.push_back({name, {0, 0, 0}, {0, 0, 0}, std::move(mesh), look.street, Role::Look, ""});
}

void appendBox(Mesh& mesh, Vector3 centre, Vector3 size) {
    mesh.append(*Mesh::box(size), glm::translate(glm::mat4(1), centre));
}

// The objects built for a piece's parts, by name.
class Built {
public:
    void put(const std::string& name, GameObject& obj, Vector3 centre) { made_.push_back({name, &obj, centre}); }
    GameObject* find(const std::string& name) const {
        for (const auto& m : made_)
            if (m.name == name) return m.obj;
        return nullptr;
    }
    Vector3 centre(const std::string& name) const {
        for (const auto& m : made_)
            if (m.name == name) return m.centre;
        return {0, 0, 0};
    }

private:
    struct Made {
        std::string name;
        GameObject* obj;
        Vector3 centre;
    };
    std::vector<Made> made_;
};

Built buildParts(Scene& s, GameObject& root, const Parts& parts) {
    Built built;
    for (const Part& p : parts) {
        GameObject* parent = p.on.empty() ? nullptr : built.find(p.on);
        GameObject& obj = s.create(p.name, parent ? parent : &root).withTag(tagOf(p.role));
        obj.setLocalPosition(parent ? p.centre - built.centre(p.on) : p.centre);
        if (p.mesh) {
            // The template's meshes are finished once a copy is built: only the GPU needs them.
            p.mesh->releaseData = true;
            obj.add<MeshRenderer>(p.mesh, p.material);
        }
        if (p.role != Role::Look) obj.add<BoxCollider>(p.size);
        built.put(p.name, obj, p.centre);
    }
    return built;
}

// ---- the street ----

constexpr float kDash = 1.6f;  // lane-marking dashes and the gaps between them

// Road, kerbs, sidewalks and dashed lane markings over `length`.
void addRoad(Parts& parts, const StreetLook& look, float length) {
    const float c = length / 2;
    const float sidewalk = kSidewalkOuter - kStreetHalfWidth;
    add(parts, look,
        {
            {"Road", {0, -0.5f, c}, {2 * kStreetHalfWidth, 1, length}, "road", Role::Floor},
            {"SidewalkL", {-kStreetHalfWidth - sidewalk / 2, 0.075f, c}, {sidewalk, 0.15f, length}, "sidewalk"},
            {"SidewalkR", {kStreetHalfWidth + sidewalk / 2, 0.075f, c}, {sidewalk, 0.15f, length}, "sidewalk"},
            {"KerbL", {-kStreetHalfWidth - 0.05f, 0.09f, c}, {0.1f, 0.18f, length}, "kerb"},
            {"KerbR", {kStreetHalfWidth + 0.05f, 0.09f, c}, {0.1f, 0.18f, length}, "kerb"},
        });
    // Dashes between the lanes.
    auto dashes = std::make_shared<Mesh>();
    for (float x : {-1.0f, 1.0f})
        for (float z = kDash / 2; z + kDash / 2 <= length; z += 2 * kDash)
            appendBox(*dashes, {x, 0.005f, z + kDash / 2}, {0.1f, 0.01f, kDash});
    addMerged(parts, look, "LaneMarkings", dashes, "marking");
}

// ---- coin lines ----

using Line = std::vector<Vector3>;
constexpr float kCoinStep = 1.4f;

// `n` coins along a lane from z0.
Line straight(float x, float z0, int n, float y = kCoinHeight) {
    Line line;
    for (int i = 0; i < n; ++i) line.push_back({x, y, z0 + kCoinStep * float(i)});
    return line;
}

// Seven coins over a jump that peaks above zc.
Line arc(float x, float zc) {
    Line line;
    for (int i = -3; i <= 3; ++i) {
        const float t = float(i) / 3.5f;
        line.push_back({x, kCoinHeight + 1.5f * (1 - t * t), zc + float(i)});
    }
    return line;
}

// `n` coins from (x0, z0) to (x1, z1), across lanes.
Line switching(float x0, float z0, float x1, float z1, int n) {
    Line line;
    for (int i = 0; i < n; ++i) {
        const float t = n > 1 ? float(i) / float(n - 1) : 0;
        line.push_back({x0 + (x1 - x0) * t, kCoinHeight, z0 + (z1 - z0) * t});
    }
    return line;
}

// One line after another.
template <class... More>
Line join(Line a, const More&... more) {
    (a.insert(a.end(), more.begin(), more.end()), ...);
    return a;
}

// A coin: its volume stands still on the root while its spin turns only the face under it, so the
// collision world need not follow every spinning coin.
GameObject& makeCoin(Scene& s, GameObject& parent, const StreetLook& look, Vector3 at) {
    GameObject& coin = s.create("Coin", &parent).withTag("Coin");
    coin.setLocalPosition(at);
    coin.add<SphereCollider>(0.5f, Vector3(0, 0, 0), true);
    coin.add<Animation>(std::vector{look.coinSpin});
    GameObject& face = s.create("Face", &coin);
    face.setLocalEulerAngles({90, 0, 0});  // turned to the runner
    face.add<MeshRenderer>(look.coinMesh, look.coins);
    return coin;
}

GameObject& makeCoinGroup(Scene& s, GameObject& piece, const StreetLook& look, const char* name, const Line& coins) {
    GameObject& group = s.create(name, &piece);
    group.setActive(false);
    for (const Vector3& at : coins) makeCoin(s, group, look, at);
    return group;
}

// A pickup: its volume stands still on the root while its card, facing the runner, bobs under it.
GameObject& makePickup(Scene& s, GameObject& piece, const StreetLook& look, const std::string& tag, Vector3 at) {
    GameObject& pickup = s.create(tag, &piece).withTag(tag);
    pickup.setLocalPosition(at);
    pickup.add<SphereCollider>(0.5f, Vector3(0, 0, 0), true);
    auto it = look.pickups.find(tag);
    if (it != look.pickups.end()) {
        GameObject& card = s.create("Card", &pickup);
        card.add<MeshRenderer>(it->second, look.pickupCards);
        pickup.add<Animation>(std::vector{look.pickupBob}).Play();
    }
    return pickup;
}

// ---- obstacle pieces ----

struct ObstacleKit {
    std::string name;
    Parts parts{};
    std::vector<Line> coinLines{};
    std::vector<std::string> slots{};
    std::vector<Vector3> spots{};  // where the slots stand, taken in turn
    Line airCoins{};
    // Hazards that need more than boxes, given the built parts.
    std::function<void(Scene&, GameObject&, const Built&)> extra{};
};

Template obstacleTemplate(const Look& look, ObstacleKit kit) {
    auto shared = std::make_shared<const ObstacleKit>(std::move(kit));
    return [look, shared](Scene& s) -> GameObject& {
        const ObstacleKit& k = *shared;
        GameObject& piece = s.create(k.name);
        const Built built = buildParts(s, piece, k.parts);
        if (k.extra) k.extra(s, piece, built);

        ObRandom& dressing = piece.add<ObRandom>();
        for (const Line& line : k.coinLines) dressing.coinLine.push_back(&makeCoinGroup(s, piece, *look, "CoinLine", line));
        for (size_t i = 0; i < k.slots.size() && !k.spots.empty(); ++i) {
            GameObject& pickup = makePickup(s, piece, *look, k.slots[i], k.spots[i % k.spots.size()]);
            pickup.setActive(false);
            dressing.powerUp.push_back(&pickup);
        }
        dressing.airCoin = &makeCoinGroup(s, piece, *look, "AirCoins", k.airCoins);
        return piece;
    };
}

// Air coins along a lane over the whole piece.
Line airLine(float x) { return straight(x, 1.0f, 11, kAirCoinY); }

constexpr float kPickupY = kCoinHeight;
constexpr float kObMid = kObstacleLength / 2;

// A low barrier across `width` at (x, z): its top at 0.95, red with white stripes.
void addBarrier(Parts& parts, const StreetLook& look, const char* name, float x, float z, float width) {
    add(parts, look, {name, {x, 0.475f, z}, {width, 0.95f, 0.3f}, "barrier", Role::Obstacle});
    const int stripes = std::max(1, int(width / 1.5f));
    for (int i = 0; i < stripes; ++i) {
        const float sx = x - width / 2 + width * (float(i) + 0.5f) / float(stripes);
        add(parts, look, {"Stripe", {sx, 0.62f, z}, {0.55f, 0.26f, 0.32f}, "stripe", Role::Look, name});
    }
}

// A gate over x0..x1 at z: a striped bar whose underside (0.61) hangs below the head-on probe of a
// standing runner and above a rolling one; too tall to jump. Where it reaches a kerb its post stands
// on the sidewalk.
void addGate(Parts& parts, const StreetLook& look, const char* name, float x0, float x1, float z) {
    const float cx = 0.5f * (x0 + x1), w = x1 - x0;
    add(parts, look, {name, {cx, 1.31f, z}, {w, 1.4f, 0.4f}, "bar", Role::Obstacle});
    for (float sx = x0 + 0.9f; sx < x1 - 0.5f; sx += 1.8f)
        add(parts, look, {"BarStripe", {sx, 1.31f, z}, {0.6f, 1.42f, 0.42f}, "post", Role::Look, name});
    add(parts, look, {"GateSign", {cx, 2.45f, z}, {std::min(4.0f, w - 0.2f), 0.9f, 0.2f}, "sign", Role::Look, name});
    for (float end : {x0, x1})
        if (std::abs(end) >= kStreetHalfWidth)
            add(parts, look,
                {"GatePost", {end < 0 ? -3.7f : 3.7f, 1.5f, z}, {0.35f, 3.0f, 0.35f}, "post", Role::Look, name});
}

// A tall block over x0..x1 from z0 to z1 that no jump clears (`height` above the road): a wagon,
// a tram, a stack of containers. `trim` paints a band along its sides and its roof.
void addBlock(Parts& parts, const StreetLook& look, const char* name, float x0, float x1, float z0, float z1, float height,
              const char* paint, const char* trim) {
    const float cx = 0.5f * (x0 + x1), w = x1 - x0, cz = 0.5f * (z0 + z1), d = z1 - z0;
    add(parts, look,
        {
            {name, {cx, height / 2, cz}, {w, height, d}, paint, Role::Obstacle},
            {"Band", {cx, 0.62f * height, cz}, {w + 0.04f, 0.22f * height, d - 0.5f}, trim, Role::Look, name},
            {"Top", {cx, height + 0.04f, cz}, {w + 0.06f, 0.08f, d + 0.06f}, trim, Role::Look, name},
        });
}

// A lava patch over x0..x1 from z0 to z1, thin on the road: the runner's downward probe finds it,
// a jump clears it. Its cracks are laid out over the road's plane, so every patch shows its own
// stretch of them at the same scale.
void addLava(Parts& parts, const StreetLook& look, const char* name, float x0, float x1, float z0, float z1) {
    constexpr float kTile = 2.5f;  // road units per repeat of the cracks
    const float cx = 0.5f * (x0 + x1), w = x1 - x0, cz = 0.5f * (z0 + z1), d = z1 - z0;
    const Vector3 size{w, 0.06f, d};
    auto mesh = Mesh::box(size);
    mesh->uv.resize(mesh->vertices.size());
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const Vector3& v = mesh->vertices[i];
        mesh->uv[i] = Vector2(cx + v.x, cz + v.z) / kTile;
    }
    parts.push_back({name, {cx, 0, cz}, size, std::move(mesh), look.lava, Role::Lava, ""});
    add(parts, look, {"Crust", {cx, -0.005f, cz}, {w + 0.1f, 0.04f, d + 0.1f}, "lavaCrust", Role::Look, name});
}

// The lanes' edges: an obstacle that fills lane i spans kLaneX[i] -/+ kLaneHalf.
constexpr float kLaneHalf = 0.95f;
constexpr float laneFrom(int lane) { return kLaneX[lane] - kLaneHalf; }
constexpr float laneTo(int lane) { return kLaneX[lane] + kLaneHalf; }
constexpr int L = 0, C = 1, R = 2;

// What the hazards draw with: the beast's fur and the street's vertex colours, both curved.
characters::CreatureMaterials creatureMaterials(const StreetLook& look) { return {look.paint("beast"), look.street}; }

// Starts the hazards' clips as the runner crosses the street at `triggerZ`.
void addHazardTrigger(Scene& s, GameObject& piece, float triggerZ, std::initializer_list<GameObject*> hazards) {
    GameObject& trigger = s.create("HazardTrigger", &piece);
    trigger.setLocalPosition({0, 1.5f, triggerZ});
    trigger.add<BoxCollider>(Vector3(2 * kStreetHalfWidth, 3, 1), Vector3(0, 0, 0), true);
    for (GameObject* hazard : hazards) trigger.add<AnimPl>().obj = hazard;
}

// The mammoth in the lane at `x`, turned to face the runner, its body over z = z0 .. z0 + 4.05 (tusk
// tips first). Its root carries the collider; the clip "Mamont" under it rears it up and stomps. A
// trigger across the street at `triggerZ` starts the clip, so the stomp lands as the runner comes
// level with the beast.
void addMammoth(ObstacleKit& kit, const StreetLook& look, float x, float z0, float triggerZ) {
    // The model spans z = -1.55 (tail) .. 2.5 (tusks) facing +Z; turned round, the tusks lead.
    constexpr float kTusks = 2.5f, kLength = 4.05f;
    kit.extra = [x, z0, triggerZ, with = creatureMaterials(look), before = std::move(kit.extra)](Scene& s, GameObject& piece,
                                                                                                 const Built& built) {
        if (before) before(s, piece, built);
        GameObject& beast = characters::buildMammoth(s, &piece, with);
        beast.withTag("Obstracles");
        beast.setLocalPosition({x, 0, z0 + kTusks});
        beast.setLocalEulerAngles({0, 180, 0});
        beast.add<BoxCollider>(Vector3(2 * kLaneHalf, 2.6f, kLength), Vector3(0, 1.3f, kTusks - kLength / 2));
        addHazardTrigger(s, piece, triggerZ, {&beast});
    };
}

// Boom gates on both sidewalks at `z` whose arms swing down across the side lanes as the runner
// crosses `triggerZ`: far enough ahead that the arms are down before a fast runner arrives. Under a
// lowered arm the runner must roll: the volume below it reaches down to the head-on probe, as a
// gate's does.
void addBoomGates(ObstacleKit& kit, const StreetLook& look, float z, float triggerZ) {
    constexpr float kPostX = kStreetHalfWidth + 0.35f, kArmZ = -0.26f;
    constexpr float kUnder = 0.61f, kTop = characters::kGateHeight + 0.1f;
    for (int lane : {L, R})
        add(kit.parts, look,
            {lane == L ? "BoomLeft" : "BoomRight",
             {kLaneX[lane], 0.5f * (kUnder + kTop), z + kArmZ},
             {2 * kLaneHalf, kTop - kUnder, 0.3f},
             nullptr,
             Role::Obstacle});
    kit.extra = [z, triggerZ, with = creatureMaterials(look), before = std::move(kit.extra)](Scene& s, GameObject& piece,
                                                                                             const Built& built) {
        if (before) before(s, piece, built);
        GameObject& left = characters::buildBoomGate(s, &piece, with);
        left.setLocalPosition({-kPostX, 0, z});
        // The right one is the left one mirrored, its arm reaching in from the right.
        GameObject& right = characters::buildBoomGate(s, &piece, with);
        right.setLocalPosition({kPostX, 0, z});
        right.setLocalScale({-1, 1, 1});
        addHazardTrigger(s, piece, triggerZ, {&left, &right});
    };
}

}  // namespace

// ---- the look ----}  // namespace

// ---- the look ----

Color StreetLook::color(const std::string& name) const {
    auto it = colors.find(name);
    return it == colors.end() ? Color::white() : it->second;
}

std::shared_ptr<Material> StreetLook::paint(const std::string& name) const {
    auto it = ownMaterials.find(name);
    return it == ownMaterials.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Material>> StreetLook::curvedMaterials() const {
    std::vector<std::shared_ptr<Material>> out{street, pickupCards, lava, coins};
    for (const auto& [name, m] : ownMaterials) out.push_back(m);
    return out;
}

namespace {

// A coin standing on its edge once its "Face" turns it to the runner: the disc's axis is Y.
std::shared_ptr<Mesh> coinMesh(const StreetLook& look) {
    auto paint = [](Mesh m, Color c) {
        kit::mapSwatch(m, {0, 0, 1, 1}, 1);
        kit::tint(m, c);
        return m;
    };
    const Color gold = look.color("coin"), rim = look.color("coinRim"), star = look.color("coinStar");
    Mesh coin;
    kit::add(coin, paint(kit::cylinder(0.33f, 0.33f, 0.08f, 20), gold), kit::at({0, -0.04f, 0}));
    kit::add(coin, paint(kit::torus(0.33f, 0.05f, 20, 6), rim));
    kit::add(coin, paint(kit::star(0.2f, 0.09f, 0.1f), star), kit::at({0, 0, 0}, {90, 0, 0}));
    auto mesh = kit::share(std::move(coin), "Coin");
    mesh->releaseData = true;  // only drawn: only the GPU needs it once uploaded
    return mesh;
}

}  // namespace

std::shared_ptr<Material> pickupCardsMaterial() {
    auto cards = std::make_shared<Material>("curved", Color::white());
    cards->mainTexture = streetart::makePickupAtlas().texture;
    cards->SetFloat("_Cutoff", 0.5f);
    cards->SetFloat("_Emission", 0.6f);
    return cards;
}

std::shared_ptr<const StreetLook> makeStreetLook() {
    auto look = std::make_shared<StreetLook>();
    look->street = std::make_shared<Material>("curved", Color::white());
    for (const Paint& p : kPaints) look->colors[p.name] = p.color;
    for (const char* name : kOwnMaterials)
        look->ownMaterials[name] = std::make_shared<Material>("curved", look->color(name));
    look->ownMaterials["beast"]->mainTexture = characters::mammothSkin();

    // The pickups' cards: one atlas on one material, lit well towards full brightness so that the
    // pictures keep their colours, and cut out round the disc and the picture.
    const streetart::PickupAtlas atlas = streetart::makePickupAtlas();
    look->pickupCards = pickupCardsMaterial();
    for (const auto& [tag, cell] : atlas.cells) {
        auto card = Mesh::quad({kCardSize, kCardSize});
        card->name = "card " + tag;
        // Half a texel in from the cell's edge, so the neighbours never bleed in.
        const Vector2 inset = Vector2(0.5f) / Vector2(float(atlas.texture->width), float(atlas.texture->height));
        const Vector2 lo = Vector2(cell.x, cell.y) + inset, span = Vector2(cell.width, cell.height) - 2.0f * inset;
        for (Vector2& uv : card->uv) uv = lo + uv * span;
        look->pickups[tag] = card;
    }

    // Lava glows: it keeps its colours whatever the light, and a pulse may breathe its colour.
    look->lava = std::make_shared<Material>("curved", Color::white());
    look->lava->mainTexture = streetart::lavaTexture();
    look->lava->SetFloat("_Emission", 1);

    // Coins: a gold disc with a raised rim and a star on both faces, bright whichever way their
    // spin turns them to the light.
    look->coins = std::make_shared<Material>("curved", Color::white());
    look->coins->SetFloat("_Emission", 0.55f);
    look->coinMesh = coinMesh(*look);

    // A coin's face turns once every 0.8 s about the vertical, kept upright.
    auto spin = std::make_shared<AnimationClip>();
    spin->name = "CoinSpin";
    spin->length = 0.8f;
    spin->wrapMode = WrapMode::Loop;
    spin->curves.push_back(
        {"Face", AnimationCurve::Property::Rotation, {{0, {90, 0, 0}}, {0.4f, {90, 180, 0}}, {0.8f, {90, 360, 0}}}});
    look->coinSpin = spin;

    // A pickup's card rises and sinks gently above its middle, once every 1.6 s.
    auto bob = std::make_shared<AnimationClip>();
    bob->name = "PickupBob";
    bob->length = 1.6f;
    bob->wrapMode = WrapMode::Loop;
    AnimationCurve rise{"Card", AnimationCurve::Property::Position, {}};
    constexpr int kKeys = 8;
    for (int k = 0; k <= kKeys; ++k) {
        const float t = float(k) / kKeys;
        rise.keys.push_back({bob->length * t, {0, kCardBob * 0.5f * (1 - portable::cos(glm::two_pi<float>() * t)), 0}});
    }
    bob->curves.push_back(std::move(rise));
    look->pickupBob = bob;
    return look;
}

// ---- floor ----

Template floorPiece(const Look& look) {
    auto parts = std::make_shared<Parts>();
    addRoad(*parts, *look, kObstacleLength);
    return [parts](Scene& s) -> GameObject& {
        GameObject& piece = s.create("FloorPiece");
        buildParts(s, piece, *parts);
        return piece;
    };
}

Template roadLook(const Look& look) {
    auto parts = std::make_shared<Parts>();
    addRoad(*parts, *look, kObstacleLength);
    for (Part& p : *parts) p.role = Role::Look;
    return [parts](Scene& s) -> GameObject& {
        GameObject& piece = s.create("RoadLook");
        buildParts(s, piece, *parts);
        return piece;
    };
}

// ---- buildings ----

namespace {

struct House {
    float z0, depth, height;
    const char* wall;
};

// About one window in three has its light on, picked by where it is so every copy looks the same.
bool windowLit(Vector3 at) {
    const auto q = [](float v) { return std::uint32_t(std::lround(v * 10) + 100000); };
    std::uint32_t h = q(at.x) * 73856093u ^ q(at.y) * 19349663u ^ q(at.z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h % 3 == 0;
}
const char* windowPaint(Vector3 at) { return windowLit(at) ? "windowLit" : "window"; }

// A house on side `side` (-1 left, +1 right) whose front stands at |x| = front, `width` deep.
// Shops get a glass front and an awning on the ground floor.
void addHouse(Parts& parts, const StreetLook& look, float side, float front, float width, const House& h, bool shop,
              const char* awning) {
    const float zc = h.z0 + h.depth / 2;
    add(parts, look,
        {
            {"House", {side * (front + width / 2), h.height / 2, zc}, {width, h.height, h.depth}, h.wall},
            {"Roof", {side * (front + width / 2), h.height + 0.1f, zc}, {width + 0.2f, 0.2f, h.depth + 0.2f}, "roof"},
        });
    if (shop) {
        add(parts, look,
            {
                {"ShopWindow", {side * (front - 0.03f), 1.2f, zc}, {0.06f, 1.5f, h.depth - 1.6f}, "glass"},
                {"Awning", {side * (front - 0.45f), 2.6f, zc}, {0.9f, 0.1f, h.depth - 0.8f}, awning},
            });
    }
    auto windows = std::make_shared<Mesh>(), lit = std::make_shared<Mesh>(), sills = std::make_shared<Mesh>();
    for (float y = shop ? 3.8f : 1.8f; y + 0.9f < h.height; y += 2.2f)
        for (float z = h.z0 + 0.9f; z + 0.5f < h.z0 + h.depth; z += 1.5f) {
            const Vector3 at{side * (front - 0.03f), y, z};
            appendBox(windowLit(at) ? *lit : *windows, at, {0.06f, 1.0f, 0.8f});
            appendBox(*sills, {side * (front - 0.06f), y - 0.54f, z}, {0.14f, 0.08f, 0.94f});
        }
    if (!windows->vertices.empty()) addMerged(parts, look, "Windows", windows, "window");
    if (!lit->vertices.empty()) addMerged(parts, look, "LitWindows", lit, "windowLit");
    if (!sills->vertices.empty()) addMerged(parts, look, "Sills", sills, "kerb");
}

void addLamps(Parts& parts, const StreetLook& look, std::initializer_list<float> zs) {
    for (float side : {-1.0f, 1.0f})
        for (float z : zs)
            add(parts, look,
                {
                    {"LampPost", {side * 4.6f, 2.1f, z}, {0.14f, 4.2f, 0.14f}, "lampPost"},
                    {"Lamp", {side * 4.4f, 4.2f, z}, {0.6f, 0.14f, 0.3f}, "lampGlow"},
                });
}

void addGround(Parts& parts, const StreetLook& look, const char* paint) {
    const float c = kBuildingLength / 2;
    add(parts, look,
        {
            {"GroundL", {-(kSidewalkOuter + 5), 0.07f, c}, {10, 0.14f, kBuildingLength}, paint},
            {"GroundR", {kSidewalkOuter + 5, 0.07f, c}, {10, 0.14f, kBuildingLength}, paint},
        });
}

Template buildingTemplate(const char* name, const std::shared_ptr<const Parts>& parts,
                          const std::function<void(Scene&, GameObject&, const Built&)>& extra = {}) {
    return [name, parts, extra](Scene& s) -> GameObject& {
        GameObject& piece = s.create(name).withTag("Scenery");
        const Built built = buildParts(s, piece, *parts);
        if (extra) extra(s, piece, built);
        return piece;
    };
}

// Boxes and cylinders merged into one mesh per paint and side of the street, so a whole row of
// houses is a handful of objects. Placed in the piece's space.
class Decor {
public:
    void box(const char* paint, Vector3 centre, Vector3 size) { appendBox(mesh(paint, centre.x), centre, size); }
    void cylinder(const char* paint, Vector3 centre, float radius, float height) {
        mesh(paint, centre.x).append(*Mesh::cylinder(radius, height, 16), glm::translate(glm::mat4(1), centre));
    }
    void addTo(Parts& parts, const StreetLook& look) const {
        for (const Merged& m : meshes_) addMerged(parts, look, m.paint, m.mesh, m.paint);
    }

private:
    struct Merged {
        const char* paint;
        bool right;
        std::shared_ptr<Mesh> mesh;
    };
    Mesh& mesh(const char* paint, float x) {
        const bool right = x > 0;
        for (Merged& m : meshes_)
            if (m.right == right && std::string_view(m.paint) == paint) return *m.mesh;
        meshes_.push_back({paint, right, std::make_shared<Mesh>()});
        return *meshes_.back().mesh;
    }
    std::vector<Merged> meshes_;
};

}  // namespace

Template shopsPiece(const Look& look) {
    constexpr float kFront = 5.6f, kWidth = 6;
    const House left[] = {{0.2f, 5.4f, 5.2f, "brick"}, {5.8f, 5.0f, 6.8f, "cream"}, {11.0f, 5.6f, 4.6f, "teal"}};
    const House right[] = {{0.2f, 4.6f, 6.2f, "cream"}, {5.0f, 6.0f, 4.8f, "teal"}, {11.2f, 5.4f, 5.6f, "brick"}};
    auto parts = std::make_shared<Parts>();
    addGround(*parts, *look, "plaza");
    int n = 0;
    for (const House& h : left) addHouse(*parts, *look, -1, kFront, kWidth, h, true, n++ % 2 ? "awningGreen" : "awningRed");
    for (const House& h : right) addHouse(*parts, *look, 1, kFront, kWidth, h, true, n++ % 2 ? "awningGreen" : "awningRed");
    addLamps(*parts, *look, {3.2f, 11.6f});
    // Shop signs hanging from arms over the sidewalk, swinging in the wind.
    for (auto [side, z] : {std::pair{-1.0f, 2.6f}, std::pair{1.0f, 8.0f}}) {
        const char* sign = side < 0 ? "SignL" : "SignR";
        add(*parts, *look,
            {
                {"SignArm", {side * 5.1f, 3.65f, z}, {1.0f, 0.06f, 0.06f}, "lampPost"},
                {sign, {side * 5.05f, 3.6f, z}, {0, 0, 0}, nullptr},
                {"SignBoard", {side * 5.05f, 3.15f, z}, {0.9f, 0.7f, 0.08f}, "sign", Role::Look, sign},
            });
    }
    auto swing = std::make_shared<AnimationClip>();
    swing->name = "SignSwing";
    swing->length = 2;
    swing->wrapMode = WrapMode::Loop;
    swing->curves.push_back({"", AnimationCurve::Property::Rotation, {{0, {-8, 0, 0}}, {1, {8, 0, 0}}, {2, {-8, 0, 0}}}});
    return buildingTemplate("ShopsPiece", parts, [swing](Scene&, GameObject&, const Built& built) {
        for (const char* name : {"SignL", "SignR"}) {
            GameObject* sign = built.find(name);
            if (!sign) continue;
            Animation& anim = sign->add<Animation>(std::vector<std::shared_ptr<const AnimationClip>>{swing});
            anim.Play();
            sign->add<SetAnimationSpeed>();
        }
    });
}

Template towersPiece(const Look& look) {
    constexpr float kFront = 5.8f, kWidth = 7;
    const House left[] = {{0.3f, 7.8f, 14.0f, "towerGrey"}, {8.4f, 8.1f, 10.5f, "towerBlue"}};
    const House right[] = {{0.3f, 8.0f, 11.0f, "towerBlue"}, {8.6f, 7.9f, 15.5f, "towerSand"}};
    auto parts = std::make_shared<Parts>();
    addGround(*parts, *look, "plaza");
    for (const House& h : left) addHouse(*parts, *look, -1, kFront, kWidth, h, false, nullptr);
    for (const House& h : right) addHouse(*parts, *look, 1, kFront, kWidth, h, false, nullptr);
    addLamps(*parts, *look, {4.2f, 12.6f});
    // A ventilator turning on the first tower's roof.
    const Vector3 fan{-(kFront + kWidth / 2), left[0].height + 0.55f, left[0].z0 + left[0].depth / 2};
    add(*parts, *look,
        {
            {"FanHousing", fan - Vector3(0, 0.25f, 0), {0.8f, 0.3f, 0.8f}, "roof"},
            {"Fan", fan, {0, 0, 0}, nullptr},
            {"BladeA", fan, {2.4f, 0.08f, 0.3f}, "lampPost", Role::Look, "Fan"},
            {"BladeB", fan, {0.3f, 0.08f, 2.4f}, "lampPost", Role::Look, "Fan"},
        });
    return buildingTemplate("TowersPiece", parts, [](Scene&, GameObject&, const Built& built) {
        if (GameObject* fanObj = built.find("Fan")) fanObj->add<FX_Die>().rotation = {0, 90, 0};
    });
}

Template parkPiece(const Look& look) {
    auto parts = std::make_shared<Parts>();
    addGround(*parts, *look, "grass");
    const float c = kBuildingLength / 2;
    for (float side : {-1.0f, 1.0f}) {
        add(*parts, *look,
            {
                {"Fence", {side * 5.3f, 0.4f, c}, {0.08f, 0.8f, kBuildingLength - 0.4f}, "fence"},
                {"Pavilion", {side * 14.0f, 1.6f, c}, {3, 3.2f, kBuildingLength - 1.6f}, "cream"},
                {"PavilionRoof", {side * 14.0f, 3.3f, c}, {3.4f, 0.2f, kBuildingLength - 1.2f}, "roof"},
            });
        for (float x : {7.2f, 10.4f})
            for (float z : {2.8f, 8.4f, 14.0f}) {
                const float zz = x > 8 ? z + 1.4f : z;  // the back row stands staggered
                if (zz > kBuildingLength - 1) continue;
                add(*parts, *look,
                    {
                        {"Trunk", {side * x, 0.9f, zz}, {0.3f, 1.8f, 0.3f}, "trunk"},
                        {"Crown", {side * x, 2.5f, zz}, {2.0f, 1.8f, 2.0f}, "leaves"},
                    });
            }
    }
    addLamps(*parts, *look, {4.2f, 12.6f});
    return buildingTemplate("ParkPiece", parts);
}

Template terracePiece(const Look& look) {
    // Narrow row houses under steep roofs, each with a door, a step and a chimney.
    Decor d;
    const char* walls[] = {"brick", "cream", "teal", "towerSand", "brick", "cream"};
    constexpr float kFront = 5.4f, kDeep = 5, kWide = 2.7f;
    for (float side : {-1.0f, 1.0f}) {
        const float cx = side * (kFront + kDeep / 2);
        for (int i = 0; i < 6; ++i) {
            const float z = 0.2f + kWide * float(i) + kWide / 2;
            const float h = 4.2f + 0.5f * float((i * 7 + (side > 0 ? 3 : 0)) % 3);
            d.box(walls[(i + (side > 0 ? 1 : 0)) % 6], {cx, h / 2, z}, {kDeep, h, kWide - 0.1f});
            // A roof stepped up to its ridge.
            for (int k = 0; k < 3; ++k)
                d.box("roof", {cx, h + 0.2f + 0.4f * float(k), z}, {kDeep + 0.3f - 1.6f * float(k), 0.4f, kWide - 0.05f});
            d.box("lampPost", {cx + side * 1.2f, h + 1.2f, z + 0.6f}, {0.4f, 1.2f, 0.4f});
            d.box("roof", {side * (kFront - 0.03f), 1.0f, z - 0.5f}, {0.06f, 2.0f, 0.9f});  // door
            d.box("kerb", {side * (kFront - 0.2f), 0.1f, z - 0.5f}, {0.4f, 0.2f, 1.1f});    // step
            for (float y = 1.5f; y + 1.0f < h; y += 1.6f) {
                const Vector3 at{side * (kFront - 0.03f), y + 0.4f, z + 0.55f};
                d.box(windowPaint(at), at, {0.06f, 0.9f, 0.7f});
            }
            const Vector3 upper{side * (kFront - 0.03f), 3.0f, z - 0.5f};
            d.box(windowPaint(upper), upper, {0.06f, 0.9f, 0.7f});
        }
    }
    auto parts = std::make_shared<Parts>();
    addGround(*parts, *look, "plaza");
    addLamps(*parts, *look, {2.8f, 11.2f});
    d.addTo(*parts, *look);
    return buildingTemplate("TerracePiece", parts);
}

Template marketPiece(const Look& look) {
    // Stalls under striped awnings in front of a market hall; crates of fruit on the tables.
    Decor d;
    const char* awnings[] = {"awningRed", "awningGreen"};
    const char* fruit[] = {"lava", "leaves", "coin", "awningRed"};
    for (float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < 4; ++i) {
            const float z = 2.0f + 4.2f * float(i);
            const float x = side * 6.6f;
            d.box("trunk", {x, 0.45f, z}, {1.6f, 0.9f, 2.6f});  // table
            for (float px : {-0.7f, 0.7f})
                for (float pz : {-1.2f, 1.2f}) d.box("lampPost", {x + px, 1.3f, z + pz}, {0.08f, 2.6f, 0.08f});
            // The awning in stripes across the stall.
            for (int k = 0; k < 4; ++k)
                d.box(awnings[(i + k) % 2], {x, 2.65f, z - 0.975f + 0.65f * float(k)}, {1.9f, 0.1f, 0.65f});
            for (int k = 0; k < 3; ++k)
                d.box(fruit[(i + k) % 4], {x, 1.05f, z - 0.8f + 0.8f * float(k)}, {1.1f, 0.3f, 0.6f});
        }
        // The hall: walls, a long roof with a lantern on top, arched openings as dark bays.
        const float hx = side * 12.5f;
        d.box("cream", {hx, 2.5f, kBuildingLength / 2}, {5, 5, kBuildingLength - 1});
        d.box("roof", {hx, 5.3f, kBuildingLength / 2}, {5.6f, 0.6f, kBuildingLength - 0.6f});
        d.box("roof", {hx, 6.0f, kBuildingLength / 2}, {2.4f, 0.8f, kBuildingLength - 3});
        d.box("glass", {hx, 6.0f, kBuildingLength / 2}, {2.5f, 0.4f, kBuildingLength - 3.4f});
        for (int k = 0; k < 4; ++k) d.box("window", {side * 9.97f, 1.6f, 2.2f + 4.1f * float(k)}, {0.06f, 3.2f, 2.2f});
    }
    auto parts = std::make_shared<Parts>();
    addGround(*parts, *look, "plaza");
    addLamps(*parts, *look, {0.6f, 8.4f});
    d.addTo(*parts, *look);
    return buildingTemplate("MarketPiece", parts);
}

Template worksPiece(const Look& look) {
    // A works behind a fence: a hall under a saw-tooth roof, tall chimneys and a round tank.
    Decor d;
    constexpr float kFence = 5.3f;
    for (float side : {-1.0f, 1.0f}) {
        d.box("fence", {side * kFence, 0.9f, kBuildingLength / 2}, {0.06f, 0.1f, kBuildingLength - 0.2f});
        d.box("fence", {side * kFence, 0.3f, kBuildingLength / 2}, {0.06f, 0.1f, kBuildingLength - 0.2f});
        for (float z = 0.3f; z < kBuildingLength; z += 1.2f) d.box("lampPost", {side * kFence, 0.6f, z}, {0.1f, 1.2f, 0.1f});
        const float hx = side * 9.5f;
        d.box("towerGrey", {hx, 2.2f, 7}, {6, 4.4f, 12});
        for (int k = 0; k < 4; ++k) {
            // Each tooth: a sloping roof in steps, its steep side glazed.
            const float z = 1.5f + 3 * float(k);
            for (int j = 0; j < 3; ++j)
                d.box("roof", {hx, 4.6f + 0.4f * float(j), z + 0.5f * float(j)}, {6.2f, 0.4f, 3 - float(j)});
            d.box("glass", {hx, 5.2f, z + 1.45f}, {6.0f, 1.2f, 0.08f});
        }
        for (int k = 0; k < 3; ++k) d.box("window", {side * 6.47f, 1.8f, 2.5f + 4 * float(k)}, {0.06f, 1.6f, 2.4f});
        d.cylinder("brick", {side * 14.0f, 5.5f, 3.0f}, 0.7f, 11);
        d.cylinder("brick", {side * 14.5f, 4.5f, 6.5f}, 0.55f, 9);
        d.box("roof", {side * 14.0f, 10.9f, 3.0f}, {1.6f, 0.3f, 1.6f});
        d.cylinder("towerBlue", {side * 9.5f, 2.0f, 15.0f}, 1.6f, 4);
        d.cylinder("roof", {side * 9.5f, 4.1f, 15.0f}, 1.7f, 0.2f);
    }
    auto parts = std::make_shared<Parts>();
    addGround(*parts, *look, "plaza");
    addLamps(*parts, *look, {4.2f, 12.6f});
    d.addTo(*parts, *look);
    return buildingTemplate("WorksPiece", parts);
}

std::vector<Template> buildingPieces(const Look& look) {
    return {shopsPiece(look), towersPiece(look), parkPiece(look), terracePiece(look), marketPiece(look), worksPiece(look)};
}

// ---- obstacle pieces ----
//
// Each piece keeps its obstacles between z = 3 and 14, so pieces join on free road. What blocks all
// three lanes at once (a barrier or gate across the street, a patch of lava beside a barrier) stands
// between z = 6 and 10.5, so that two such in a row, one on each of two pieces, lie far enough apart
// for two jumps even at the speed of a long run; a stretch with only one side lane open begins no
// sooner than z = 5.5 and ends by 12.5, leaving room to cross the street from the piece before.

namespace {

ObstacleKit kitFor(const char* name, const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit{name};
    addRoad(kit.parts, *look, kObstacleLength);
    kit.slots = slots;
    return kit;
}

}  // namespace

Template barrierPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("BarrierPiece", look, slots);
    addBarrier(kit.parts, *look, "Barrier", 0, kObMid, 2 * kStreetHalfWidth);
    kit.coinLines = {arc(0, kObMid), arc(-2, kObMid), join(straight(2, 1.5f, 3), arc(2, kObMid))};
    kit.spots = {{2, kPickupY, 12.5f}, {-2, kPickupY, 13.0f}, {0, kPickupY, 3.0f}};
    kit.airCoins = airLine(0);
    return obstacleTemplate(look, std::move(kit));
}

Template gatePiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("GatePiece", look, slots);
    addGate(kit.parts, *look, "Bar", -3.8f, 3.8f, kObMid);
    // The coin lines break at the gate and go on behind it.
    kit.coinLines = {join(straight(0, 3, 3), straight(0, kObMid + 1.2f, 4)),
                     join(straight(-2, 3, 3), straight(-2, kObMid + 1.2f, 4)),
                     join(straight(2, 1.5f, 4), straight(2, kObMid + 1.2f, 5))};
    kit.spots = {{0, kPickupY, 13.5f}, {-2, kPickupY, 3.0f}, {2, kPickupY, 15.5f}};
    kit.airCoins = airLine(-2);
    return obstacleTemplate(look, std::move(kit));
}

Template wagonPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("WagonPiece", look, slots);
    // A wagon over the left and middle lanes; the right lane stays free.
    addBlock(kit.parts, *look, "Wagon", laneFrom(L), laneTo(C), 5.5f, 12.5f, 2.2f, "wagon", "wagonTrim");
    add(kit.parts, *look,
        {
            {"WagonDoor", {laneTo(C) + 0.02f, 1.1f, 7.2f}, {0.04f, 1.4f, 2.0f}, "wagonTrim", Role::Look, "Wagon"},
            {"WagonDoor", {laneTo(C) + 0.02f, 1.1f, 10.8f}, {0.04f, 1.4f, 2.0f}, "wagonTrim", Role::Look, "Wagon"},
        });
    kit.coinLines = {
        straight(2, 1, 11),
        join(switching(0, 0.4f, 2, 2.8f, 3), straight(2, 4.2f, 8)),
        join(switching(-2, 0.2f, 2, 3.4f, 5), straight(2, 4.8f, 5)),
    };
    kit.spots = {{2, kPickupY, 15.5f}, {0, kPickupY, 15.2f}, {-2, kPickupY, 15.5f}};
    kit.airCoins = airLine(2);
    return obstacleTemplate(look, std::move(kit));
}

Template trucksPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("TrucksPiece", look, slots);
    // A truck in the middle lane, then one in the right lane; the left lane stays free.
    addBlock(kit.parts, *look, "TruckA", -0.9f, 0.9f, 3, 9, 2.2f, "truck", "truckCab");
    addBlock(kit.parts, *look, "TruckB", 1.1f, 2.9f, 8, 14, 2.2f, "truck", "truckCab");
    add(kit.parts, *look,
        {
            {"CabA", {0, 0.9f, 3.4f}, {1.84f, 1.8f, 0.8f}, "truckCab", Role::Look, "TruckA"},
            {"CabB", {2, 0.9f, 8.4f}, {1.84f, 1.8f, 0.8f}, "truckCab", Role::Look, "TruckB"},
        });
    kit.coinLines = {
        straight(-2, 1, 11),
        straight(2, 1, 5),
        join(switching(-2, 9.6f, 0, 12.0f, 3), straight(0, 13.4f, 3)),
    };
    kit.spots = {{0, kPickupY, 15.2f}, {2, kPickupY, 2.0f}, {-2, kPickupY, 15.6f}};
    kit.airCoins = airLine(0);
    return obstacleTemplate(look, std::move(kit));
}

Template lavaPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("LavaPiece", look, slots);
    // A patch in each of two lanes and a low barrier in the third: every lane wants one jump.
    addLava(kit.parts, *look, "LavaA", laneFrom(C), laneTo(C), 5.5f, 8.5f);
    addLava(kit.parts, *look, "LavaB", laneFrom(L), laneTo(L), 10, 13);
    addBarrier(kit.parts, *look, "LowBarrier", 2, 9, 1.9f);
    kit.coinLines = {arc(0, 7), straight(-2, 1, 6), arc(2, 9)};
    kit.spots = {{0, kPickupY, 13.5f}, {-2, kPickupY, 15.2f}, {2, kPickupY, 3.0f}};
    kit.airCoins = airLine(-2);
    return obstacleTemplate(look, std::move(kit));
}

Template mammothPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("MammothPiece", look, slots);
    // The beast stands in the left lane facing the runner; a low barrier closes the right lane.
    addMammoth(kit, *look, -2, 7.6f, 2.5f);
    addBarrier(kit.parts, *look, "LowBarrier", 2, 12.5f, 1.9f);
    kit.coinLines = {
        straight(0, 1, 11),
        arc(2, 12.5f),
        join(straight(0, 1, 8), switching(0, 12.8f, -2, 15.6f, 3)),
    };
    kit.spots = {{2, kPickupY, 4.0f}, {-2, kPickupY, 3.5f}, {2, kPickupY, 8.0f}};
    kit.airCoins = airLine(0);
    return obstacleTemplate(look, std::move(kit));
}

Template doubleBarrierPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("DoubleBarrierPiece", look, slots);
    // Two lanes barred, then the other two: the middle lane wants two jumps, a side lane one.
    addBarrier(kit.parts, *look, "BarrierLeft", -1, 5.5f, 3.9f);
    addBarrier(kit.parts, *look, "BarrierRight", 1, 11.5f, 3.9f);
    kit.coinLines = {
        join(arc(-2, 5.5f), straight(-2, 9.0f, 5)),
        join(straight(2, 1, 5), arc(2, 11.5f)),
        join(straight(2, 1, 4), switching(2, 6.6f, -2, 9.4f, 3), straight(-2, 10.8f, 3)),
    };
    kit.spots = {{0, kPickupY, 8.5f}, {-2, kPickupY, 13.5f}, {2, kPickupY, 3.0f}};
    kit.airCoins = airLine(2);
    return obstacleTemplate(look, std::move(kit));
}

Template hurdlesPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("HurdlesPiece", look, slots);
    // A low barrier in each lane, one after the other: jump it, or step around it.
    addBarrier(kit.parts, *look, "HurdleLeft", -2, 4, 1.9f);
    addBarrier(kit.parts, *look, "HurdleMiddle", 0, 8, 1.9f);
    addBarrier(kit.parts, *look, "HurdleRight", 2, 12, 1.9f);
    kit.coinLines = {
        join(straight(0, 1, 3), arc(0, 8)),
        join(arc(-2, 4), straight(-2, 8, 5)),
        join(straight(2, 1, 6), arc(2, 12)),
    };
    kit.spots = {{0, kPickupY, 12.5f}, {-2, kPickupY, 14.0f}, {2, kPickupY, 4.5f}};
    kit.airCoins = airLine(-2);
    return obstacleTemplate(look, std::move(kit));
}

Template lavaFieldPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("LavaFieldPiece", look, slots);
    // Lava over two lanes and a low barrier beside it: one jump, in any lane.
    addLava(kit.parts, *look, "LavaField", laneFrom(L), laneTo(C), 6.5f, 9.5f);
    addBarrier(kit.parts, *look, "LowBarrier", 2, 8, 1.9f);
    kit.coinLines = {arc(0, 8), arc(-2, 8), join(straight(2, 0.6f, 3), arc(2, 8))};
    kit.spots = {{0, kPickupY, 12.5f}, {2, kPickupY, 13.0f}, {-2, kPickupY, 3.5f}};
    kit.airCoins = airLine(0);
    return obstacleTemplate(look, std::move(kit));
}

Template tramPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("TramPiece", look, slots);
    // A long tram down the middle lane; both side lanes stay free.
    addBlock(kit.parts, *look, "Tram", laneFrom(C), laneTo(C), 3, 14, 2.4f, "tram", "tramWindow");
    add(kit.parts, *look, {"TramFront", {0, 1.5f, 2.98f}, {1.5f, 0.9f, 0.04f}, "tramWindow", Role::Look, "Tram"});
    kit.coinLines = {
        straight(-2, 1, 11),
        straight(2, 1, 11),
        join(switching(0, 0, -2, 2.2f, 3), straight(-2, 3.6f, 8)),
    };
    kit.spots = {{-2, kPickupY, 8.0f}, {2, kPickupY, 6.0f}, {0, kPickupY, 15.5f}};
    kit.airCoins = airLine(0);
    return obstacleTemplate(look, std::move(kit));
}

Template slalomPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("SlalomPiece", look, slots);
    // Containers in both side lanes, then one in the middle: through the middle, then out to a side.
    addBlock(kit.parts, *look, "ContainerLeft", laneFrom(L), laneTo(L), 3.5f, 6.5f, 2.2f, "container", "containerRib");
    addBlock(kit.parts, *look, "ContainerRight", laneFrom(R), laneTo(R), 3.5f, 6.5f, 2.2f, "container", "containerRib");
    addBlock(kit.parts, *look, "ContainerMiddle", laneFrom(C), laneTo(C), 10, 13.5f, 2.2f, "crate", "crateBand");
    kit.coinLines = {
        join(straight(0, 0.5f, 5), switching(0, 7.6f, -2, 9.4f, 3), straight(-2, 10.8f, 3)),
        join(straight(0, 0.5f, 5), switching(0, 7.6f, 2, 9.4f, 3), straight(2, 10.8f, 3)),
        straight(2, 7.2f, 6),
    };
    kit.spots = {{0, kPickupY, 5.0f}, {-2, kPickupY, 12.0f}, {2, kPickupY, 12.0f}};
    kit.airCoins = airLine(2);
    return obstacleTemplate(look, std::move(kit));
}

Template stampedePiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("StampedePiece", look, slots);
    // The beast in the middle lane, a low barrier on its left and lava on its right.
    addMammoth(kit, *look, 0, 6.4f, 2.0f);
    addBarrier(kit.parts, *look, "LowBarrier", -2, 9, 1.9f);
    addLava(kit.parts, *look, "Lava", laneFrom(R), laneTo(R), 10.5f, 13.5f);
    kit.coinLines = {
        join(straight(-2, 1, 4), arc(-2, 9)),
        join(straight(2, 1, 6), arc(2, 12)),
        join(straight(0, 0.5f, 3), switching(0, 3.3f, -2, 5.3f, 3)),
    };
    kit.spots = {{-2, kPickupY, 13.0f}, {2, kPickupY, 4.0f}, {0, kPickupY, 12.6f}};
    kit.airCoins = airLine(-2);
    return obstacleTemplate(look, std::move(kit));
}

Template archPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("ArchPiece", look, slots);
    // Crates in both side lanes with a gate between them: roll through the middle.
    addBlock(kit.parts, *look, "CratesLeft", laneFrom(L), laneTo(L), 5.5f, 10.5f, 2.6f, "crate", "crateBand");
    addBlock(kit.parts, *look, "CratesRight", laneFrom(R), laneTo(R), 5.5f, 10.5f, 2.6f, "crate", "crateBand");
    addGate(kit.parts, *look, "ArchBar", laneTo(L), laneFrom(R), 8);
    kit.coinLines = {
        join(straight(0, 1, 4), straight(0, 9.6f, 4)),
        join(switching(-2, 0.6f, 0, 4.2f, 4), straight(0, 9.6f, 4)),
        join(switching(2, 0.6f, 0, 4.2f, 4), straight(0, 9.6f, 4)),
    };
    kit.spots = {{0, kPickupY, 12.5f}, {-2, kPickupY, 13.0f}, {2, kPickupY, 2.5f}};
    kit.airCoins = airLine(0);
    return obstacleTemplate(look, std::move(kit));
}

Template crossingPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("CrossingPiece", look, slots);
    // Containers on the left, then on the right: the middle stays open, the coins cross the street.
    addBlock(kit.parts, *look, "ContainerLeft", laneFrom(L), laneTo(L), 3, 6.5f, 2.2f, "container", "containerRib");
    addBlock(kit.parts, *look, "ContainerRight", laneFrom(R), laneTo(R), 9, 12.5f, 2.2f, "container", "containerRib");
    kit.coinLines = {
        straight(0, 1, 11),
        join(straight(2, 1, 4), switching(2, 6.6f, -2, 10.6f, 4), straight(-2, 12, 3)),
        straight(-2, 8, 6),
    };
    kit.spots = {{0, kPickupY, 8.0f}, {-2, kPickupY, 12.0f}, {2, kPickupY, 3.0f}};
    kit.airCoins = airLine(2);
    return obstacleTemplate(look, std::move(kit));
}

Template boomGatesPiece(const Look& look, const std::vector<std::string>& slots) {
    ObstacleKit kit = kitFor("BoomGatesPiece", look, slots);
    // Boom gates drop across both side lanes while a low barrier bars the middle: roll or jump.
    addBoomGates(kit, *look, 9, -2);
    addBarrier(kit.parts, *look, "LowBarrier", 0, 9, 1.9f);
    // The side lines break at the arms and go on behind them.
    kit.coinLines = {
        join(straight(-2, 1, 4), straight(-2, 10.2f, 4)),
        join(straight(2, 1, 4), straight(2, 10.2f, 4)),
        join(straight(0, 1, 3), arc(0, 9)),
    };
    kit.spots = {{0, kPickupY, 14.0f}, {-2, kPickupY, 13.5f}, {2, kPickupY, 3.5f}};
    kit.airCoins = airLine(-2);
    return obstacleTemplate(look, std::move(kit));
}

// ---- power-up slots ----

const std::vector<SlotKind>& slotKinds() {
    // The pickup table's kinds that have slots, in the order of their turns.
    static const std::vector<SlotKind> kinds = [] {
        std::vector<SlotKind> v;
        for (const PickupType* row : slotted()) v.push_back({row->tag, row->slots.weight});
        return v;
    }();
    return kinds;
}

std::vector<std::vector<std::string>> dealSlots(int pieces) {
    std::vector<std::vector<std::string>> out(static_cast<size_t>(std::max(pieces, 0)));
    if (out.empty()) return out;
    size_t next = 0;
    for (const SlotKind& kind : slotKinds())
        for (int i = 0; i < kind.slots; ++i) out[next++ % out.size()].push_back(kind.tag);
    return out;
}

std::vector<Template> obstaclePieces(const Look& look) {
    using Maker = Template (*)(const Look&, const std::vector<std::string>&);
    const Maker makers[] = {barrierPiece, gatePiece,          wagonPiece,   trucksPiece,    lavaPiece,
                            mammothPiece, doubleBarrierPiece, hurdlesPiece, lavaFieldPiece, tramPiece,
                            slalomPiece,  stampedePiece,      archPiece,    crossingPiece,  boomGatesPiece};
    const auto slots = dealSlots(static_cast<int>(std::size(makers)));
    std::vector<Template> out;
    for (size_t i = 0; i < std::size(makers); ++i) out.push_back(makers[i](look, slots[i]));
    return out;
}

std::vector<std::string> obstaclePieceNames(const Look& look) {
    // A copy in a scene of its own, never started, tells the name (nothing in a piece draws a random
    // number before it starts).
    Scene scratch;
    std::vector<std::string> names;
    for (const Template& t : obstaclePieces(look)) names.push_back(scratch.spawn(t).name());
    return names;
}

Template obstaclePieceNamed(const Look& look, const std::string& name) {
    const auto pieces = obstaclePieces(look);
    const auto names = obstaclePieceNames(look);
    for (size_t i = 0; i < pieces.size(); ++i)
        if (names[i] == name) return pieces[i];
    return nullptr;
}

// ---- effects ----

Template burstEffect(const Look& look, const std::string& paint, float seconds) {
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < 6; ++i) {
        const float a = glm::two_pi<float>() * float(i) / 6;
        appendBox(*mesh, {0.5f * std::cos(a), 0.5f * std::sin(a), 0}, {0.16f, 0.16f, 0.16f});
    }
    coloured(mesh, look->color(paint));
    auto material = look->street;
    return [mesh, material, seconds](Scene& s) -> GameObject& {
        GameObject& burst = s.create("Burst");
        burst.add<MeshRenderer>(mesh, material);
        burst.add<FX_Die>().rotation = {0, 0, 360};
        burst.add<DestroyEffect>().time = seconds;
        return burst;
    };
}

}  // namespace track
