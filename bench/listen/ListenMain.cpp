// lanerun_listen: plays a scene as `lanerun sim --audio-out` does, writes the mix to a WAV file
// (48 kHz 16-bit stereo) and prints its figures, flat and through a phone's speaker, against the
// norms the game's mix is held to:
//   integrated loudness -16 +/- 2 LUFS, true peak at most -1 dBTP, no clipped sample, no DC;
//   the bed (music and loops) within 4 LU of the mix's integrated loudness;
//   every one-shot at least 4 LU louder than the bed under it;
//   the music 4-8 dB down under the stings, and at a death faded (30 dB down) within 0.3-1 s;
//   the music's step from the menu (--menu-figures, written by a run of the menu with
//   --save-figures) at most 3 LU;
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
#include <fstream>
#include <map>
#include <set>

namespace {

constexpr double kTarget = -16, kTolerance = 2, kMaxTruePeak = -1, kMinMargin = 4, kBedWithin = 4, kMaxStep = 3;
constexpr double kDuckLeast = 4, kDuckMost = 8, kFadeShortest = 0.3, kFadeLongest = 1.0, kMaxDc = 0.001;

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

// Every sound alone at the volume the game plays it at: what the levels of the mix are made of.
void reportClips() {
    std::printf("  %-12s %6s %19s %10s %31s\n", "sound", "volume", "LUFS flat / phone", "true peak",
                "energy <300 / -2k / -6k / above");
    for (const std::string& name : sounds::names()) {
        const bool loop = sounds::isLoop(name);
        const float volume = sounds::volumeOf(name);
        const ClipFigures c = measureClip(sounds::clip(name), volume, loop);
        std::printf("  %-12s %6.2f %8.1f / %7.1f %6.1f dBTP %6.0f%% %5.0f%% %5.0f%% %5.0f%%\n", name.c_str(), volume,
                    c.loudness.flat, c.loudness.phone, c.truePeak, c.bands[0], c.bands[1], c.bands[2], c.bands[3]);
    }
    // What the sounds hold: every clip's samples once, a score's notes among them.
    std::set<const AudioClip*> seen;
    std::map<std::string, double> byInstrument;
    double all = 0, music = 0;
    auto add = [&](const AudioClip* c, bool ofMusic) {
        if (!c || !seen.insert(c).second) return;
        const double bytes = double(c->samples.size() * sizeof(std::int16_t));
        all += bytes;
        if (ofMusic) {
            music += bytes;
            byInstrument[c->name] += bytes;
        }
    };
    for (const std::string& name : sounds::names()) {
        const auto c = sounds::clip(name);
        add(c.get(), false);
        if (c && c->score)
            for (const AudioScore::Note& n : c->score->notes) add(n.clip.get(), true);
    }
    for (int step = 0; step < sounds::kCoinSteps; ++step)
        for (int colour = 0; colour < 3; ++colour)
            for (int copy = 0; copy < 2; ++copy) add(sounds::coin(step, sounds::CoinColour(colour), copy).get(), false);
    std::printf("  the sounds hold %.1f MB of samples, %.1f MB of them the notes of the music's scores:", all / 1e6,
                music / 1e6);
    for (const auto& [name, bytes] : byInstrument) std::printf(" %s %.2f,", name.c_str(), bytes / 1e6);
    std::printf("\n");
    // The coin's streak: each step of each colour.
    static const char* const colours[] = {"plain", "double", "magnet"};
    for (int colour = 0; colour < 3; ++colour) {
        std::printf("  coin %-7s", colours[colour]);
        for (int step = 0; step < sounds::kCoinSteps; ++step)
            std::printf(" %6.1f",
                        measureClip(sounds::coin(step, sounds::CoinColour(colour), 0), sounds::volumeOf("Coin"), false)
                            .loudness.flat);
        std::printf("  LUFS by step\n");
    }
}

bool reportSeams() {
    bool all = true;
    for (const std::string& name : sounds::names()) {
        const auto clip = sounds::clip(name);
        if (!sounds::isLoop(name) || !clip || clip->score) continue;  // a score has no seam: its notes ring on
        const mixformat::Pcm pcm = mixformat::playable(clip, true);
        const mixformat::Seam played = mixformat::seamOf(pcm.samples.get(), pcm.frames);
        const bool ok = played.seam <= played.inside;
        all = all && ok;
        std::printf("  loop %-12s seam %5d, largest step inside %5d (as played)  %s\n", name.c_str(), played.seam,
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
    app.add_option("--data-dir", o.common.dataDir, "Saved state to play with (default: a fresh temporary one)");
    app.add_option("--out", o.audioOut, "WAV file to write")->required();
    std::string saveFigures, menuFigures;
    app.add_option("--save-figures", saveFigures, "Write the music's loudness (flat, phone) to this file");
    app.add_option("--menu-figures", menuFigures, "The menu's music loudness, as --save-figures wrote it: check the step");
    bool clips = false, shots = false, death = false;
    app.add_flag("--clips", clips, "Also print every sound alone at its volume, with its band balance");
    app.add_flag("--shots", shots, "Also print every one-shot: when, which, and its margin over the bed");
    app.add_flag("--death", death, "The mix must hold a death: check the music's fade under it");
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

        std::printf("%s: %.1f s of the scene \"%s\", 48 kHz stereo, flat / through the phone's speaker\n",
                    o.audioOut.c_str(), f.seconds, o.scene.c_str());
        const bool loud = std::abs(f.integrated.flat - kTarget) <= kTolerance;
        const bool peak = f.truePeak <= kMaxTruePeak;
        const bool clean = f.clipped == 0;
        const bool noDc = f.dc <= kMaxDc;
        const Both gap{f.integrated.flat - f.bed.flat, f.integrated.phone - f.bed.phone};
        // (At a death the music goes: the bed's place in the mix is a run's figure.)
        const bool bedHeard = death || (gap.flat <= kBedWithin && gap.phone <= kBedWithin);
        std::printf("  integrated loudness %7.2f / %7.2f LUFS (%.0f +/- %.0f flat)  %s\n", f.integrated.flat,
                    f.integrated.phone, kTarget, kTolerance, verdict(loud));
        std::printf("  true peak           %7.2f dBTP           (at most %.0f)  %s\n", f.truePeak, kMaxTruePeak,
                    verdict(peak));
        std::printf("  clipped samples     %7lld                (none)  %s\n", f.clipped, verdict(clean));
        std::printf("  DC offset           %7.5f of full scale (at most %.3f)  %s\n", f.dc, kMaxDc, verdict(noDc));
        std::printf("  the bed             %7.2f / %7.2f LUFS, %4.1f / %4.1f LU under the mix (at most %.0f)  %s\n",
                    f.bed.flat, f.bed.phone, gap.flat, gap.phone, kBedWithin, verdict(bedHeard));
        std::printf("  the music alone     %7.2f / %7.2f LUFS\n", f.music.flat, f.music.phone);
        bool step = true;
        if (!saveFigures.empty()) {
            std::ofstream(saveFigures) << fmt::format("{} {}\n", f.music.flat, f.music.phone);
        }
        if (!menuFigures.empty()) {
            Both menu;
            std::ifstream in(menuFigures);
            if (!(in >> menu.flat >> menu.phone)) {
                std::fprintf(stderr, "lanerun_listen: %s: no figures\n", menuFigures.c_str());
                return 1;
            }
            const Both d{std::abs(menu.flat - f.music.flat), std::abs(menu.phone - f.music.phone)};
            step = d.flat <= kMaxStep && d.phone <= kMaxStep;
            std::printf("  music, menu to run  %+6.2f / %+6.2f LU (at most %.0f)  %s\n", f.music.flat - menu.flat,
                        f.music.phone - menu.phone, kMaxStep, verdict(step));
        }

        // The one-shots by clip: how many, and the smallest margin over the bed.
        struct Worst {
            int count = 0, under = 0;
            EffectOverBed least;
            double leastPhone = 0;
            std::vector<double> margins;
        };
        std::map<std::string, Worst> byClip;
        for (const EffectOverBed& e : f.effects) {
            Worst& w = byClip[e.clip];
            if (w.count++ == 0 || e.marginFlat() < w.least.marginFlat()) w.least = e;
            if (w.count == 1 || e.marginPhone() < w.leastPhone) w.leastPhone = e.marginPhone();
            if (!(e.marginFlat() >= kMinMargin) || !(e.marginPhone() >= kMinMargin)) ++w.under;
            w.margins.push_back(e.marginFlat());
        }
        bool over = true;
        for (const auto& [clip, w] : byClip) {
            over = over && w.under == 0;
            std::vector<double> m = w.margins;
            std::sort(m.begin(), m.end());
            std::printf(
                "  one-shot %-11s x%-4d %6.1f LUFS over a bed of %6.1f at %6.1f s: %+5.1f / %+5.1f LU, median %+5.1f (at "
                "least +%.0f)  %s\n",
                clip.c_str(), w.count, w.least.effect.flat, w.least.bed.flat, w.least.at, w.least.marginFlat(), w.leastPhone,
                m[m.size() / 2], kMinMargin, w.under ? fmt::format("MISSED {} times", w.under).c_str() : "ok");
        }
        bool ducks = true;
        if (f.stings > 0) {
            ducks = f.duckShallowest >= kDuckLeast - 0.5 && f.duckDeepest <= kDuckMost + 0.5;
            std::printf(
                "  music under stings  %4.1f to %4.1f dB down (against itself undipped) over %d stings (%.0f to %.0f)  %s\n",
                f.duckShallowest, f.duckDeepest, f.stings, kDuckLeast, kDuckMost, verdict(ducks));
        }
        bool fades = true;
        if (death) {
            fades = f.deathFade >= kFadeShortest && f.deathFade <= kFadeLongest;
            std::printf("  music at the death  %4.1f dB down in 50 ms, 30 dB down after %.2f s (%.1f to %.1f)  %s\n",
                        f.deathDuck, f.deathFade, kFadeShortest, kFadeLongest, verdict(fades));
        }
        const bool seams = reportSeams();
        if (clips) reportClips();
        if (shots)
            for (const EffectOverBed& e : f.effects)
                std::printf("  %8.3f s %-11s %6.1f LUFS over %6.1f: %+5.1f / %+5.1f LU\n", e.at, e.clip.c_str(),
                            e.effect.flat, e.bed.flat, e.marginFlat(), e.marginPhone());
        return loud && peak && clean && noDc && bedHeard && step && over && ducks && fades && seams ? 0 : 1;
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
