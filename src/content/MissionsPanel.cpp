#include "content/MissionsPanel.h"

#include "content/PickupPictures.h"
#include "content/UiKit.h"
#include "pickups/Catalogue.h"
#include "pickups/MissionsList.h"
#include "platform/UI.h"

#include <string>
#include <vector>

namespace {

// Shows the lines of reached missions, which name their reward instead of a count, in green.
class ReachedMark : public Behaviour {
public:
    std::vector<Ref<Text>> lines;

protected:
    void LateUpdate() override {
        for (const Ref<Text>& t : lines)
            if (t) t->color = t->text.find('/') == std::string::npos ? kReached : ui::palette::accent;
    }

private:
    static constexpr Color kReached{0.55f, 1.0f, 0.45f, 1};
};

}  // namespace

MissionsList& buildMissionsPanel(Scene& scene, GameObject* parent) {
    if (!parent) {
        GameObject& root = ui::frame(scene, ui::canvas(scene, "MissionsCanvas"));
        GameObject& window = ui::window(scene, root, "MissionsWindow", ui::Place::inset(40), "MISSIONS");
        parent = &ui::node(scene, window, "Grid", ui::Place::inset(40));
    }
    GameObject& panel = ui::node(scene, *parent, "MissionsPanel", ui::Place::fill());
    MissionsList& missions = panel.add<MissionsList>();
    ReachedMark& mark = panel.add<ReachedMark>();

    // Two columns of rows: a picture on a light badge, the kind's name and its progress or reward. The
    // hint takes the cell after the last mission.
    const auto& lines = ::missions();
    const int rows = int(lines.size() + 2) / 2;
    const float rowHeight = 1.0f / float(rows);
    for (size_t i = 0; i < lines.size(); ++i) {
        const PickupType& kind = *lines[i];
        const float x0 = int(i) < rows ? 0.0f : 0.5f;
        const float top = 1 - float(int(i) % rows) * rowHeight;
        GameObject& row = ui::card(scene, panel, kind.caption, {{x0, top - rowHeight}, {x0 + 0.5f, top}, {8, 5}, {-8, -5}},
                                   24);
        GameObject& badge = ui::panel(scene, row, "Badge", {{0, 0.5f}, {0, 0.5f}, {8, -38}, {84, 38}},
                                      {0.98f, 0.96f, 0.86f, 1}, 38);
        ui::picture(scene, badge, "Picture", ui::Place::inset(6), pickupPicture(kind.tag));
        ui::label(scene, row, "Caption", kind.caption, {{0, 0.5f}, {1, 1}, {100, -4}, {-10, 0}}, 32, ui::palette::dim,
                  TextAnchor::MiddleLeft);
        Text& progress = ui::raisedLabel(scene, row, "Progress", "", {{0, 0}, {1, 0.5f}, {100, 0}, {-10, 4}}, 38,
                                         ui::palette::accent, TextAnchor::MiddleLeft);
        missions.lines[kind.tag] = progress;
        mark.lines.emplace_back(&progress);
    }
    const int hint = int(lines.size());
    const float x0 = hint < rows ? 0.0f : 0.5f;
    const float top = 1 - float(hint % rows) * rowHeight;
    ui::label(scene, panel, "Hint", "Collect them on your runs:\neach reward is paid once!",
              {{x0, top - rowHeight}, {x0 + 0.5f, top}, {14, 4}, {-10, -4}}, 26, ui::palette::dim);
    return missions;
}
