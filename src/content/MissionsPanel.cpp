#include "content/MissionsPanel.h"

#include "content/PickupPictures.h"
#include "content/UiKit.h"
#include "pickups/Catalogue.h"
#include "pickups/MissionsList.h"
#include "platform/runtime/UI.h"

#include <string>
#include <vector>

namespace {

// Shows the lines of reached missions, which name their reward instead of a count, in green.
class ReachedMark : public Behaviour {
public:
    std::vector<Ref<Text>> lines;

protected:
    // A slash means a running count, such as "3/10", and keeps the accent colour; text without one
    // turns green. Being redone on each LateUpdate, the colour follows a text that changes back to
    // a count. A reward text must therefore contain no slash.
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

    // Rows of a picture on a light badge, the kind's name and its progress or reward: two columns
    // upright, four on its side, filled column by column, as many rows as the missions need; the cell
    // after the last holds a hint.
    const auto& lines = ::missions();
    struct Grid {
        int columns, rows;
    };
    const auto grid = [&](int columns) { return Grid{columns, (int(lines.size()) + columns) / columns}; };
    const Grid upright = grid(2), onItsSide = grid(4);
    const auto cell = [&](size_t i, Grid g, Vector2 inset) {
        const float w = 1.0f / float(g.columns), h = 1.0f / float(g.rows);
        const size_t column = i / size_t(g.rows), row = i % size_t(g.rows);
        const float x0 = float(column) * w, top = 1 - float(row) * h;
        return ui::Place::box({x0, top - h}, {x0 + w, top}, inset, -inset);
    };
    const auto place = [&](size_t i, Vector2 inset) { return cell(i, upright, inset).wide(cell(i, onItsSide, inset)); };
    for (size_t i = 0; i < lines.size(); ++i) {
        const PickupType& kind = *lines[i];
        GameObject& row = ui::card(scene, panel, kind.caption, place(i, {7, 4}), 24);
        GameObject& badge = ui::panel(scene, row, "Badge", {{0, 0.5f}, {0, 0.5f}, {8, -38}, {84, 38}},
                                      {0.98f, 0.96f, 0.86f, 1}, 38);
        ui::picture(scene, badge, "Picture", ui::Place::inset(6), pickupPicture(kind.tag));
        ui::label(scene, row, "Caption", kind.caption, {{0, 0.5f}, {1, 1}, {96, -6}, {-8, 2}}, ui::kSmallText,
                  ui::palette::dim, TextAnchor::MiddleLeft)
            .bold = false;
        Text& progress = ui::raisedLabel(scene, row, "Progress", "", {{0, 0}, {1, 0.5f}, {96, -2}, {-8, 6}}, 40,
                                         ui::palette::accent, TextAnchor::MiddleLeft);
        missions.lines[kind.tag] = progress;
        mark.lines.emplace_back(&progress);
    }
    ui::label(scene, panel, "Hint", "Paid once each!", place(lines.size(), {14, 4}), ui::kSmallText, ui::palette::dim);
    return missions;
}
