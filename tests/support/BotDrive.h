// tests/support/BotDrive.h: the autoplay bot at the pointer of a headless game.
//
//   HeadlessGame game{{.track = Track::Normal}};
//   Bot bot;
//   driveWithBot(game, bot, [&] { return game.player().position().z > 100; });
#pragma once

#include "app/Bot.h"
#include "support/HeadlessGame.h"

// Feeds the bot's pointer events before each frame and steps, until `done` holds or the runner dies,
// at most `limit`. Returns whether `done` held.
inline bool driveWithBot(HeadlessGame& game, Bot& bot, const std::function<bool()>& done, seconds limit = seconds(600)) {
    const long long most = std::llround(limit.count() * game.options.fps);
    for (long long n = 0; n < most; ++n) {
        for (const Bot::Pointer& p : bot.beforeFrame(game.scene(), game.dt())) {
            switch (p.kind) {
            case Bot::PointerKind::Down: Input::pointerDown(p.x, p.y); break;
            case Bot::PointerKind::Move: Input::pointerMove(p.x, p.y); break;
            case Bot::PointerKind::Up: Input::pointerUp(p.x, p.y); break;
            }
        }
        game.step();
        if (done()) return true;
        if (RunState::iDie) return false;
    }
    return false;
}
