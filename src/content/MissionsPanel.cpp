#include "content/MissionsPanel.h"

#include "content/PickupPictures.h"
#include "content/UiKit.h"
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

}  // namespace

MissionsList& buildMissionsPanel(Scene& scene, GameObject* parent) {
    if (!parent) parent = &ui::canvas(scene, "MissionsCanvas");
    GameObject& panel = ui::panel(scene, *parent, "MissionsPanel", ui::Place::inset(40), ui::palette::panel, 36);
    ui::label(scene, panel, "Title", "MISSIONS", ui::Place::top(120), 72, ui::palette::accent);
    MissionsList& missions = panel.add<MissionsList>();

    // Two columns of rows below the title: a picture, the kind's name and its progress or reward.
    constexpr int kRows = 12;
    constexpr float kTop = 0.92f, kRowHeight = kTop / kRows;
    for (size_t i = 0; i < kLines.size(); ++i) {
        const Line& line = kLines[i];
        const float x0 = i < kRows ? 0.0f : 0.5f;
        const float top = kTop - float(i % kRows) * kRowHeight;
        GameObject& row = ui::node(scene, panel, line.caption, {{x0, top - kRowHeight}, {x0 + 0.5f, top}, {16, 4}, {-16, -4}});
        Image& picture = ui::image(scene, row, "Picture", {{0, 0}, {0, 1}, {0, 0}, {110, 0}});
        if (auto texture = pickupPicture(line.tag))
            picture.sprite = Sprite::Create(texture, {0, 0, float(texture->width), float(texture->height)}, {0.5f, 0.5f});
        ui::label(scene, row, "Caption", line.caption, {{0, 0.5f}, {1, 1}, {120, 0}, {0, 0}}, 34, ui::palette::dim,
                  TextAnchor::MiddleLeft);
        missions.*line.text = ui::label(scene, row, "Progress", "", {{0, 0}, {1, 0.5f}, {120, 0}, {0, 0}}, 38,
                                        ui::palette::accent, TextAnchor::MiddleLeft);
    }
    return missions;
}
