/*
 * Polls the settings store each frame until it reports a save problem, then shows the panel with
 * the store's words and counts real time down to hide it. The static flag is set before the
 * countdown, so the problem raises the panel once per process; the builder wires panel and text
 * together, hidden at first.
 */
#include "content/SaveNotice.h"

#include "content/UiKit.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "platform/store/SettingsStore.h"

void SaveNotice::Update() {
    if (left_ > 0) {
        // Real time: the notice goes on a paused game too.
        left_ -= Time::unscaledDeltaTime;
        if (left_ <= 0 && panel) panel->setActive(false);
        return;
    }
    if (shown || SettingsStore::current().saveProblem().empty()) return;
    shown = true;
    left_ = seconds;
    if (text) text->text = SettingsStore::current().saveProblem();
    if (panel) panel->setActive(true);
}

GameObject& addSaveNotice(Scene& s) {
    s.beginBuild();
    GameObject& root = ui::canvas(s, "SaveNotice", 100);
    GameObject& panel = ui::panel(s, root, "SaveNoticePanel", ui::Place::from(ui::kBottom, 0, 860, 900, 130),
                                  ui::palette::shade, 36);
    Text& text = ui::label(s, panel, "SaveNoticeText", "", ui::Place::inset(16), 54);
    panel.setActive(false);
    // The component sits on the root, so hiding the panel does not deactivate the object that runs
    // Update.
    SaveNotice& notice = root.add<SaveNotice>();
    notice.panel = panel;
    notice.text = text;
    s.keepOnLoad(root);
    s.endBuild();
    return root;
}
