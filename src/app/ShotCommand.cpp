// lanerun shot: runs a session (the sim's frame clock, scripts and options) in a window and saves
// what the window shows at its end as a PNG.
#include "app/Options.h"
#include "app/Session.h"
#include "platform/core/Log.h"
#include "platform/desktop/SdlWindow.h"

#include <cstdio>
#include <string>

int runShot(const ShotOptions& o) {
    SimOptions sim = o.sim;
    sim.screenWidth = o.width;  // the game sees the picture's size as its screen
    sim.screenHeight = o.height;
    Log::verbose = o.verbose;
    try {
        Session session(sim);
        ShotPlan plan;
        plan.width = o.width;
        plan.height = o.height;
        plan.out = o.out;
        plan.timing = {o.frames.frameLog, 0, o.frames.renderScale};
        plan.next = [&session] { return session.step(); };
        std::string error;
        if (!SdlWindow::takeShot(session.engine(), plan, error)) {
            std::fprintf(stderr, "lanerun shot: %s\n", error.c_str());
            return 1;
        }
        if (!session.writeAudio(error)) {
            std::fprintf(stderr, "lanerun shot: %s\n", error.c_str());
            return 1;
        }
        return 0;
    } catch (const SessionError& e) {
        std::fprintf(stderr, "lanerun shot: %s\n", e.what());
        return e.exitCode;
    }
}
