// lanerun: plays the game (the default), or runs it headless (sim), takes a screenshot (shot), or
// reads and writes saved state (prefs).
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

namespace {

// Used for the top level and for each subcommand, so these two options are accepted on either side
// of a subcommand's name.
void addCommon(CLI::App& app, CommonOptions& c) {
    app.add_option("--data-dir", c.dataDir, "Directory of the saved state");
    app.add_option("--config", c.configFile, "Settings file (default: settings.json beside the binary)");
}

// Shared by sim and shot. shot passes withScreen as false because it has --size instead, and
// runShot copies that size into the simulated screen.
void addSimOptions(CLI::App& app, SimOptions& o, bool withScreen) {
    addCommon(app, o.common);
    app.add_option("--scene", o.scene, "Scene to start in")->check(CLI::IsMember({"main", "start", "splash"}));
    app.add_option("--seed", o.seed, "Random seed");
    // The length of a run is given either in seconds or in frames; naming both is a parse error,
    // because --frames excludes --seconds.
    auto* secs = app.add_option("--seconds", o.seconds, "Game time to run, in seconds");
    app.add_option("--frames", o.frames, "Frames to run")->excludes(secs);
    // Zero and negative rates are refused at parsing. Below 10 frames per second the cap decides:
    // --fps 5 would mean frames of 0.2 s, but each one counts as 0.1 s.
    app.add_option("--fps", o.fps,
                   "Frames per second of the fixed frame clock; a frame lasts at most 0.1 s, as in the window")
        ->check(CLI::PositiveNumber);
    if (withScreen) {
        app.add_option_function<std::string>(
            "--screen",
            [&o](const std::string& v) {
                // sscanf returns how many numbers it read, so "1080x1920" gives 2 and passes,
                // while "1080" gives 1 and is refused. The numbers are written straight into the
                // options, and the ValidationError is a ParseError, which runCommandLine turns
                // into a message and an exit code.
                if (std::sscanf(v.c_str(), "%dx%d", &o.screenWidth, &o.screenHeight) != 2 || o.screenWidth <= 0 ||
                    o.screenHeight <= 0)
                    throw CLI::ValidationError("--screen", "expected WxH, such as 1080x1920");
            },
            "Simulated screen size WxH (default 1080x1920)");
    }
    app.add_option("--track", o.track, "normal, or flat: floor pieces only")->check(CLI::IsMember({"normal", "flat"}));
    app.add_flag("--bot", o.bot, "The autoplay bot plays the run");
    app.add_option("--input", o.inputFile, "Pointer script to replay (JSON lines)");
    app.add_option("--record", o.recordFile, "Write the pointer script of the run");
    app.add_option("--trace", o.traceFile, "Write a CSV trace, one row per frame");
    app.add_option("--potatoes", o.potatoes, "Saved extra lives before the run")->check(CLI::NonNegativeNumber);
    app.add_option("--now", o.now, "Local date and time the game sees, YYYY-MM-DDTHH:MM:SS");
    app.add_option("--ads", o.ads, "auto: adverts ready and closing after 1 s; off: never ready")
        ->check(CLI::IsMember({"auto", "off"}));
    app.add_option("--press", o.presses, "NAME@S: tap the button object NAME at S seconds");
    app.add_option("--give", o.gives, "TAG@S: a pickup with that tag reaches the player at S seconds");
    app.add_option("--audio-out", o.audioOut, "Write what a player would hear to a WAV file (48 kHz stereo)");
    app.add_option("--key", o.keys, "NAME@S: press and release the key NAME (Escape or F3) at S seconds");
    app.add_option("--piece", o.piece, "NAME: the street starts with this obstacle piece (after its floor)");
    app.add_option("--pref", o.prefs,
                   "KEY=VALUE: a saved value set before the scene starts (a key of the registry, such as Player=8)");
    app.add_option("--run", o.runFile,
                   "Replay a submitted run (JSON: seed, settings, script) in the run scene, for its script's length");
}

// Parses the --size of play and shot. The caller passes the option's name so that the error names
// what the user typed; both sides must be above zero.
void parseSize(const std::string& v, int& w, int& h, const char* opt) {
    if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
        throw CLI::ValidationError(opt, "expected WxH, such as 540x960");
}

// --frame-log and --render-scale; --max-fps where the window paces itself (play).
void addFrameOptions(CLI::App& app, FrameOptions& f, bool paced) {
    // shot passes paced as false, since its session runs on a fixed frame clock and runShot hands
    // the window 0 as the frame rate limit.
    app.add_option("--frame-log", f.frameLog, "Write a CSV row of times for every presented frame");
    if (paced)
        app.add_option("--max-fps", f.maxFps, "Frames per second at most (default: the game's, up to the display's)")
            ->check(CLI::Range(1, 1000));
    app.add_option("--render-scale", f.renderScale, "Draw the 3D scene at this fixed scale of the window, 0.5 to 1")
        ->check(CLI::Range(0.5, 1.0));
}

// Exit code for an option that handOverGlobalOptions refuses.
constexpr int kBadOption = 2;

// The options given before a subcommand's name are the subcommand's: each goes to the subcommand's
// option of the same name, as if it had been given after it. One the subcommand has no option of
// that name for, or one given on both sides, is refused: it would be dropped, or one of the two
// values silently lost.
int handOverGlobalOptions(CLI::App& app, CLI::App& sub) {
    // Goes through the top level's own options and skips those not given. By now parsing is over,
    // so count() on either side tells whether the user wrote the option there. Returns 0 when
    // everything was handed over.
    for (CLI::Option* given : app.get_options()) {
        if (given->count() == 0) continue;
        const std::string name = given->get_name();
        // The no_throw lookup yields null for an unknown name, which lets this function print its
        // own message. An example is --size before sim, which has no such option.
        CLI::Option* own = sub.get_option_no_throw(name);
        if (!own) {
            std::fprintf(stderr, "lanerun: %s is not an option of %s (see lanerun %s --help)\n", name.c_str(),
                         sub.get_name().c_str(), sub.get_name().c_str());
            return kBadOption;
        }
        if (own->count() > 0) {
            std::fprintf(stderr, "lanerun: %s is given both before and after %s: give it once\n", name.c_str(),
                         sub.get_name().c_str());
            return kBadOption;
        }
        // The raw text is handed over, and run_callback then converts and checks it by the
        // subcommand's own rules and stores it. In `lanerun --seed 7 sim`, parsing puts 7 into
        // play.seed, and this step puts it into sim.seed as well. A value the subcommand rejects
        // throws a ParseError, so the call has to stay inside the caller's try block.
        for (const std::string& value : given->results()) own->add_result(value);
        own->run_callback();
    }
    return 0;
}

int runCommandLine(int argc, char** argv) {
    CLI::App app{"Lanerun: a three-lane endless runner. Without a subcommand it plays in a window."};
    // No subcommand or exactly one; with none, the function ends in runPlay.
    app.require_subcommand(0, 1);
    app.footer(
        "Options given before a subcommand are that subcommand's (--data-dir and --config are every one's);\n"
        "one the subcommand does not take is refused.");

    // The top level and the play subcommand both write into this one struct, so `lanerun --bot`
    // and `lanerun play --bot` have the same effect. They are still separate option objects with
    // separate counts, which is how an option given on both sides is noticed. A new play option
    // has to be added to both lists. The parser keeps references to this and the other option
    // structs, so they must live until parsing and the hand-over are done.
    PlayOptions play;
    addCommon(app, play.common);
    app.add_option_function<std::string>(
        "--size", [&](const std::string& v) { parseSize(v, play.width, play.height, "--size"); },
        "Window size WxH (default 540x960)");
    app.add_flag("--fullscreen", play.fullscreen, "Fill the screen");
    app.add_flag("--bot", play.bot, "The autoplay bot plays the runs (a demo)");
    app.add_option("--record", play.recordFile, "Write the pointer script of the session");
    app.add_option("--seed", play.seed, "Random seed (default: a new one from the system at each launch)");
    app.add_flag("--verbose", play.verbose, "Show the game's debug lines on stderr");
    addFrameOptions(app, play.frames, true);

    auto* playCmd = app.add_subcommand("play", "Play in a window (the default)");
    addCommon(*playCmd, play.common);
    playCmd->add_option_function<std::string>(
        "--size", [&](const std::string& v) { parseSize(v, play.width, play.height, "--size"); },
        "Window size WxH (default 540x960)");
    playCmd->add_flag("--fullscreen", play.fullscreen, "Fill the screen");
    playCmd->add_flag("--bot", play.bot, "The autoplay bot plays the runs (a demo)");
    playCmd->add_option("--record", play.recordFile, "Write the pointer script of the session");
    playCmd->add_option("--seed", play.seed, "Random seed (default: a new one from the system at each launch)");
    playCmd->add_flag("--verbose", play.verbose, "Show the game's debug lines on stderr");
    addFrameOptions(*playCmd, play.frames, true);

    SimOptions sim;
    auto* simCmd = app.add_subcommand("sim", "Run a scene headless on a fixed frame clock; prints a JSON summary");
    addSimOptions(*simCmd, sim, true);

    ShotOptions shot;
    auto* shotCmd = app.add_subcommand("shot", "Run a scene in a window and save what it shows as a PNG");
    addSimOptions(*shotCmd, shot.sim, false);
    shotCmd->add_option("--out", shot.out, "PNG file to write");
    shotCmd->add_option_function<std::string>(
        "--size", [&](const std::string& v) { parseSize(v, shot.width, shot.height, "--size"); },
        "Window size WxH (default 540x960)");
    shotCmd->add_flag("--verbose", shot.verbose, "Show the game's debug lines on stderr");
    addFrameOptions(*shotCmd, shot.frames, false);

    PrefsOptions prefs;
    auto* prefsCmd = app.add_subcommand("prefs", "Read and write saved state through the protected store");
    addCommon(*prefsCmd, prefs.common);
    // Exactly one verb is required, so prefs.command is set whenever parsing succeeds.
    prefsCmd->require_subcommand(1);
    // The verbs take --data-dir and --config after them too: what they do not know falls through to prefs.
    const char* typeHelp = "int, float or text (for a key the game saves, its own type by default)";
    auto* list = prefsCmd->add_subcommand("list", "Every saved key present, with its type and value");
    // The verb callbacks run during parsing and only note the command. The work waits for
    // runPrefs, after the hand-over, so that in `lanerun --data-dir d prefs list` the directory
    // has reached prefs before anything is read.
    list->callback([&] { prefs.command = "list"; });
    auto* get = prefsCmd->add_subcommand("get", "Print one value");
    get->add_option("KEY", prefs.key)->required();
    get->add_option("--type", prefs.type, typeHelp);
    get->callback([&] { prefs.command = "get"; });
    auto* set = prefsCmd->add_subcommand("set", "Write one value");
    set->add_option("KEY", prefs.key)->required();
    set->add_option("VALUE", prefs.value)->required();
    set->add_option("--type", prefs.type, typeHelp);
    set->callback([&] { prefs.command = "set"; });
    auto* del = prefsCmd->add_subcommand("delete", "Remove one key");
    del->add_option("KEY", prefs.key)->required();
    del->callback([&] { prefs.command = "delete"; });
    auto* clear = prefsCmd->add_subcommand("clear", "Remove every entry");
    clear->callback([&] { prefs.command = "clear"; });
    for (CLI::App* verb : {list, get, set, del, clear}) verb->fallthrough();

    try {
        app.parse(argc, argv);
        // A subcommand tests true when it was on the command line, and at most one can be. Without
        // one there is nothing to hand over, as the top-level options already went into play.
        for (CLI::App* sub : {playCmd, simCmd, shotCmd, prefsCmd})
            if (*sub)
                if (const int bad = handOverGlobalOptions(app, *sub)) return bad;
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives here as an exception; exit() prints the fitting text and
        // returns the code, which is 0 for help.
        return app.exit(e);
    }

    // Dispatch comes after the hand-over, so each command sees its options complete. The value
    // returned becomes the exit code of the program.
    if (*simCmd) return runSim(sim);
    if (*shotCmd) return runShot(shot);
    if (*prefsCmd) return runPrefs(prefs);
    return runPlay(play);
}

}  // namespace

// A fault nothing below caught ends the program with its message, not with an abort.
int main(int argc, char** argv) {
    try {
        return runCommandLine(argc, argv);
    } catch (const std::exception& e) {
        // runSim and runShot handle SessionError themselves, with its own exit code; other
        // standard exceptions that leave them end up here with code 1.
        std::fprintf(stderr, "lanerun: %s\n", e.what());
        return 1;
    }
}
