// lanerun_listen: plays a scene as `lanerun sim --audio-out` does, writes the mix to a WAV file and
// prints its loudness figures against the norms phone games are held to:
//   integrated loudness -16 +/- 2 LUFS, true peak at most -1 dBTP, no clipped sample,
//   every one-shot at least 3 LU louder than the music bed under it,
//   every loop meeting itself with no larger step than any inside it.
// The exit code is 0 when every figure holds, 1 when one does not, 2 on a bad command line.
#include "app/Options.h"
#include "app/Session.h"
#include "content/Sounds.h"
#include "listen/MixFigures.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>

namespace {

constexpr double kTarget = -16, kTolerance = 2, kMaxTruePeak = -1, kMinMargin = 3;

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

// Every sound alone at the volume the game plays it at: what the levels of the mix are made of.
void reportClips() {
    for (const std::string& name : sounds::names()) {
        const bool loop = sounds::isLoop(name);
        float volume = 0;
        for (const auto& r : sounds::table())
            if (r.soundName == name) volume = r.volume;
        for (const sounds::Loop& l :
             {sounds::menuMusic(), sounds::runMusic(), sounds::ambience(1), sounds::ambience(2), sounds::ambience(3)})
            if (l.clip && l.clip->name == name) volume = l.volume;
        const auto clip = sounds::clip(name);
        const ClipFigures c = measureClip(mixformat::playable(clip, loop),
                                          mixformat::channelVolume(volume) * mixformat::kMasterVolume /
                                              mixformat::kMaxVolume,
                                          loop);
        std::printf("  %-10s volume %.2f  %6.1f LUFS  true peak %6.1f dBTP  (%.1f dB over its loudness)\n", name.c_str(),
                    volume, c.loudness, c.truePeak, c.truePeak - c.loudness);
    }
}

bool reportSeams() {
    bool all = true;
    for (const std::string& name : sounds::names()) {
        if (!sounds::isLoop(name)) continue;
        const auto clip = sounds::clip(name);
        const mixformat::Pcm pcm = mixformat::playable(clip, true);
        const mixformat::Seam played = mixformat::seamOf(pcm.samples.get(), pcm.frames * mixformat::kOutputChannels);
        const bool ok = played.seam <= played.inside;
        all = all && ok;
        std::printf("  loop %-10s seam %5d, largest step inside %5d (as played)  %s\n", name.c_str(), played.seam,
                    played.inside, verdict(ok));
    }
    return all;
}

}  // namespace

static int runListen(int argc, char** argv) {
    CLI::App app{"Plays a scene headless, writes its mix to a WAV file and prints the loudness figures"};
    SimOptions o;
    o.seconds = 120;
    app.add_option("--scene", o.scene, "Scene to start in")->check(CLI::IsMember({"main", "start", "splash"}));
    app.add_option("--seconds", o.seconds, "Seconds of the frame clock to play");
    app.add_option("--seed", o.seed, "Random seed");
    app.add_flag("--bot", o.bot, "The autoplay bot plays the run");
    app.add_option("--potatoes", o.potatoes, "Saved extra lives before the run");
    app.add_option("--now", o.now, "Local date and time the game sees, YYYY-MM-DDTHH:MM:SS");
    app.add_option("--out", o.audioOut, "WAV file to write")->required();
    bool clips = false, shots = false;
    app.add_flag("--clips", clips, "Also print every sound alone at its volume");
    app.add_flag("--shots", shots, "Also print every one-shot: when, which, and its margin over the bed");
    CLI11_PARSE(app, argc, argv);
    o.audioParts = true;

    try {
        Session session(o);
        while (session.step()) {}
        std::string error;
        if (!session.writeAudio(error)) {
            std::fprintf(stderr, "lanerun_listen: %s\n", error.c_str());
            return 1;
        }
        const MixFigures f = measure(*session.mixdown());

        std::printf("%s: %.1f s of the scene \"%s\"\n", o.audioOut.c_str(), f.seconds, o.scene.c_str());
        const bool loud = std::abs(f.integrated - kTarget) <= kTolerance;
        const bool peak = f.truePeak <= kMaxTruePeak;
        const bool clean = f.clipped == 0;
        std::printf("  integrated loudness %7.2f LUFS   (%.0f +/- %.0f)  %s\n", f.integrated, kTarget, kTolerance,
                    verdict(loud));
        std::printf("  true peak           %7.2f dBTP   (at most %.0f)  %s\n", f.truePeak, kMaxTruePeak, verdict(peak));
        std::printf("  the bed alone       %7.2f LUFS, true peak %.2f dBTP\n", f.bedIntegrated, f.bedTruePeak);
        std::printf("  clipped samples     %7lld        (none)  %s\n", f.clipped, verdict(clean));

        // The one-shots by clip: how many, and the smallest margin over the bed.
        struct Worst {
            int count = 0, under = 0;
            EffectOverBed least;
        };
        std::map<std::string, Worst> byClip;
        for (const EffectOverBed& e : f.effects) {
            Worst& w = byClip[e.clip];
            if (w.count++ == 0 || e.margin() < w.least.margin()) w.least = e;
            if (!(e.margin() >= kMinMargin)) ++w.under;
        }
        bool over = true;
        for (const auto& [clip, w] : byClip) {
            over = over && w.under == 0;
            std::printf("  one-shot %-6s x%-4d %6.1f LUFS over a bed of %6.1f at %6.1f s: %+5.1f LU (at least +%.0f)  %s\n",
                        clip.c_str(), w.count, w.least.effect, w.least.bed, w.least.at, w.least.margin(), kMinMargin,
                        w.under ? fmt::format("MISSED {} times", w.under).c_str() : "ok");
        }
        const bool seams = reportSeams();
        if (clips) reportClips();
        if (shots)
            for (const EffectOverBed& e : f.effects)
                std::printf("  %8.3f s %-6s %6.1f LUFS over %6.1f: %+5.1f LU\n", e.at, e.clip.c_str(), e.effect, e.bed,
                            e.margin());
        return loud && peak && clean && over && seams ? 0 : 1;
    } catch (const SessionError& e) {
        std::fprintf(stderr, "lanerun_listen: %s\n", e.what());
        return e.exitCode;
    }
}

// A fault nothing above caught ends the tool with its message, not with an abort.
int main(int argc, char** argv) {
    try {
        return runListen(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lanerun_listen: %s\n", e.what());
        return 1;
    }
}
