#include "content/MissionsPanel.h"

#include "content/PickupPictures.h"
#include "pickups/MissionsList.h"
#include "platform/UI.h"

#include <array>

namespace {

struct Line {
    Ref<Text> MissionsList::*text;
    const char* tag;      // the kind's picture
    const char* caption;
};

// In the order the missions are listed.
const std::array<Line, 23> kLines{{
    {&MissionsList::sword, "Sword", "Swords"},
    {&MissionsList::pig, "Pig", "Pigs"},
    {&MissionsList::book, "Book", "Books"},
    {&MissionsList::emerald, "Emerald", "Emeralds"},
    {&MissionsList::korz, "Korz", "Baskets"},
    {&MissionsList::arbuz, "Arbuz", "Watermelons"},
    {&MissionsList::bomb, "Bomb", "Bombs"},
    {&MissionsList::bow, "Bow", "Bows"},
    {&MissionsList::butl, "Butl", "Bottles"},
    {&MissionsList::cake, "Cake", "Cakes"},
    {&MissionsList::cleaver, "Cleaver", "Cleavers"},
    {&MissionsList::duck, "Duck", "Ducks"},
    {&MissionsList::egg, "Egg", "Eggs"},
    {&MissionsList::wood, "Firewood", "Firewood"},
    {&MissionsList::key, "Key", "Keys"},
    {&MissionsList::kirpa, "Kirpa", "Pickaxes"},
    {&MissionsList::mallet, "Mallet", "Mallets"},
    {&MissionsList::meat, "Meat", "Meat"},
    {&MissionsList::motyka, "Motyka", "Hoes"},
    {&MissionsList::r1, "Rub1", "Red gems"},
    {&MissionsList::r2, "Rub2", "Blue gems"},
    {&MissionsList::r3, "Rub3", "Violet gems"},
    {&MissionsList::shovel, "Shovel", "Shovels"},
}};

GameObject& uiObject(Scene& s, const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                     Vector2 offsetMin = {0, 0}, Vector2 offsetMax = {0, 0}) {
    GameObject& o = s.create(name, parent);
    o.add<UIRect>(anchorMin, anchorMax, offsetMin, offsetMax);
    return o;
}

}  // namespace

MissionsList& buildMissionsPanel(Scene& scene, GameObject* parent) {
    if (!parent) {
        parent = &scene.create("MissionsCanvas");
        parent->add<Canvas>();
    }
    GameObject& panel = uiObject(scene, "MissionsPanel", parent, {0.04f, 0.04f}, {0.96f, 0.96f});
    Image& back = panel.add<Image>();
    back.color = {0.1f, 0.12f, 0.22f, 0.92f};
    back.cornerRadius = 36;
    Text& title = uiObject(scene, "Title", &panel, {0, 1}, {1, 1}, {0, -120}, {0, -20}).add<Text>();
    title.text = "MISSIONS";
    title.fontSize = 72;

    MissionsList& missions = panel.add<MissionsList>();
    // Two columns of rows below the title.
    const float rowHeight = 1.0f / 12;
    for (size_t i = 0; i < kLines.size(); ++i) {
        const Line& line = kLines[i];
        const float x0 = i < 12 ? 0.0f : 0.5f;
        const float top = 0.92f - float(i % 12) * rowHeight * 0.92f;
        GameObject& row = uiObject(scene, line.caption, &panel, {x0, top - rowHeight * 0.92f}, {x0 + 0.5f, top},
                                   {16, 4}, {-16, -4});
        Image& picture = uiObject(scene, "Picture", &row, {0, 0}, {0, 1}, {0, 0}, {110, 0}).add<Image>();
        if (auto texture = pickupPicture(line.tag))
            picture.sprite = Sprite::Create(texture, {0, 0, float(texture->width), float(texture->height)}, {0.5f, 0.5f});
        Text& caption = uiObject(scene, "Caption", &row, {0, 0.5f}, {1, 1}, {120, 0}, {0, 0}).add<Text>();
        caption.text = line.caption;
        caption.fontSize = 34;
        caption.alignment = TextAnchor::MiddleLeft;
        Text& progress = uiObject(scene, "Progress", &row, {0, 0}, {1, 0.5f}, {120, 0}, {0, 0}).add<Text>();
        progress.fontSize = 38;
        progress.color = Color::yellow();
        progress.alignment = TextAnchor::MiddleLeft;
        missions.*line.text = progress;
    }
    return missions;
}
