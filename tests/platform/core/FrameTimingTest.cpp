// The frame loop's time keeping, on a clock the tests move themselves.
#include "platform/core/FrameTiming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

constexpr double kPeriod = 1000.0 / 60;

// Runs frames that each take work(frame) ms on a fake clock, each starting as soon as the one before
// was presented and presented when the pacer says, with a late wake-up of `overshoot` ms; returns the
// times the frames were presented.
template <class Work>
std::vector<double> paced(int frames, Work work, double overshoot, double period = kPeriod) {
    FramePacer pacer;
    std::vector<double> presents;
    double now = 100;
    for (int f = 0; f < frames; ++f) {
        now += work(f);
        const double wait = pacer.waitAfter(now, period);
        if (wait > 0) now = pacer.deadline() + overshoot;
        presents.push_back(now);
    }
    return presents;
}

TEST(FramePacer, PresentsFollowEachOtherByOnePeriodWhateverTheWorkAndTheWakeUps) {
    // Work of 5 to 14 ms and a wake-up always 0.4 ms late: a pacer that slept a period from each
    // frame's own start would lose 0.4 ms a frame (about 58.6 fps), and one that slept before the work
    // would show the work's changes in every interval; presents on deadlines lose nothing.
    const auto presents = paced(
        601, [](int f) { return f % 3 == 0 ? 14.0 : 5.0 + f % 7; }, 0.4);
    const double fps = 600 / ((presents.back() - presents.front()) / 1000);
    EXPECT_NEAR(fps, 60.0, 0.05);
    for (size_t i = 2; i < presents.size(); ++i) EXPECT_NEAR(presents[i] - presents[i - 1], kPeriod, 1e-6) << i;
}

TEST(FramePacer, ALateFrameKeepsTheCadenceAndAStallStartsItAgain) {
    struct Case {
        const char* name;
        double lateWork;  // ms of the frame that runs over
        double late;      // from the present before it to its own
        double after;     // from its present to the next frame's
    };
    // Frame 10 starts at a present and runs over. Slightly late (20 ms): it is presented at once, the
    // next on the old cadence. Far behind (40 ms): the cadence starts again from there.
    const Case cases[] = {
        {"slightly late", 20, 20, 2 * kPeriod - 20},
        {"stalled", 40, 40, kPeriod},
    };
    for (const Case& c : cases) {
        const auto presents = paced(
            14, [&](int f) { return f == 10 ? c.lateWork : 5.0; }, 0);
        EXPECT_NEAR(presents[10] - presents[9], c.late, 1e-6) << c.name;
        EXPECT_NEAR(presents[11] - presents[10], c.after, 1e-6) << c.name;
        EXPECT_NEAR(presents[12] - presents[11], kPeriod, 1e-6) << c.name;
    }
}

TEST(FramePacer, NoPaceWaitsNothingAndANewPaceStartsFromNow) {
    FramePacer pacer;
    EXPECT_EQ(pacer.waitAfter(10, 0), 0);
    EXPECT_EQ(pacer.waitAfter(20, -5), 0);
    EXPECT_EQ(pacer.waitAfter(30, 10), 0);          // the first paced frame goes out at once
    EXPECT_NEAR(pacer.waitAfter(33, 10), 7, 1e-9);  // deadline 40
    EXPECT_NEAR(pacer.waitAfter(45, 10), 5, 1e-9);  // deadline 50
    EXPECT_EQ(pacer.waitAfter(52, 4), 0);           // a new pace: from now
    EXPECT_NEAR(pacer.waitAfter(53, 4), 3, 1e-9);
}

TEST(FramePacer, TheRateIsTheChosenOneElseTheGamesUpToTheDisplays) {
    struct Case {
        int maxFps, target, hz;
        double fps;
    };
    const Case cases[] = {
        {0, 60, 0, 60},       // a display that does not say counts as 60 Hz
        {0, -1, 0, 60},       // the game asks for no rate (the menu): the display's
        {0, -1, 120, 120},    //
        {0, 60, 120, 60},     // the game's 60 on a faster display
        {0, 60, 50, 50},      // not above the display's
        {120, 60, 120, 120},  // --max-fps replaces the game's target
        {30, -1, 60, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pacedFrameRate(c.maxFps, c.target, c.hz), c.fps) << c.maxFps << " " << c.target << " " << c.hz;
}

TEST(FrameLog, WritesTheHeaderAndOneRowOfMillisecondsPerFrame) {
    std::ostringstream out;
    FrameLog log(out);
    log.write(1, {512.25, 0, 386.5, 3.25, 0, 1});
    log.write(2, {529.0, 16.75, 5.125, 0.5, 11.0, 0.85});
    EXPECT_EQ(out.str(),
              "frame,t_ms,interval_ms,work_ms,swap_ms,sleep_ms,render_scale\n"
              "1,512.250,0.000,386.500,3.250,0.000,1.000\n"
              "2,529.000,16.750,5.125,0.500,11.000,0.850\n");
}

TEST(FrameStats, MeanAndP99OverTheLastTwoSeconds) {
    FrameStats stats;
    // Three seconds of frames: 16 ms apart with work of 5, but the frames of the first second work 50.
    for (int f = 0; f < 188; ++f) {
        const double t = 16.0 * f;
        stats.add({t, 16, t < 1000 ? 50.0 : 5.0, 1, 2, 1});
    }
    // 2 s back from the last frame (t = 2992): frames from t = 992 on, one of them in the first second.
    EXPECT_EQ(stats.count(), 126u);
    EXPECT_NEAR(stats.interval().mean, 16, 1e-9);
    EXPECT_NEAR(stats.work().mean, (50 + 125 * 5) / 126.0, 1e-9);
    EXPECT_EQ(stats.work().p99, 5);  // one frame in 126 is under the 1 %
    EXPECT_NEAR(stats.swap().mean, 1, 1e-9);
    EXPECT_NEAR(stats.sleep().p99, 2, 1e-9);
    EXPECT_NE(stats.text(7).find("62.5 fps"), std::string::npos) << stats.text(7);
}

TEST(FrameStats, P99IsTheNearestRank) {
    std::deque<double> v;
    EXPECT_EQ(percentile99(v), 0);
    for (int i = 1; i <= 200; ++i) v.push_back(i);
    EXPECT_EQ(percentile99(v), 198);
    EXPECT_EQ(percentile99({7}), 7);
}

TEST(RenderScale, DownAtOnceWhenFramesRunOverUpSlowlyWhenThereIsRoom) {
    RenderScaleController c;
    EXPECT_FALSE(c.fixed());
    EXPECT_EQ(c.scale(), 1.0);
    double t = 0;
    auto frames = [&](int n, double busy) {
        for (int i = 0; i < n; ++i) c.add(busy, kPeriod, t += kPeriod);
    };
    frames(2, 30);  // two frames over: not yet
    EXPECT_EQ(c.scale(), 1.0);
    frames(1, 16);  // a frame in budget breaks the row
    frames(2, 30);
    EXPECT_EQ(c.scale(), 1.0);
    frames(1, 30);                       // the third in a row: down by the square root of the overrun, in steps of 0.05
    EXPECT_NEAR(c.scale(), 0.65, 1e-9);  // sqrt(0.85 * 16.7 / 30) = 0.69
    frames(3, 17);                       // just over: at least a tenth down
    EXPECT_NEAR(c.scale(), 0.55, 1e-9);
    frames(30, 100);  // never below half
    EXPECT_NEAR(c.scale(), 0.5, 1e-9);

    // Up a step after each second whose frames were busy for under 70 % of the budget on average,
    // counted from the last step down.
    frames(59, 5);
    EXPECT_NEAR(c.scale(), 0.5, 1e-9);
    frames(3, 5);
    EXPECT_NEAR(c.scale(), 0.55, 1e-9);
    frames(61, 13);  // in budget, but a mean of 78 %: no room
    EXPECT_NEAR(c.scale(), 0.55, 1e-9);
    for (int i = 0; i < 61; ++i) c.add(i % 4 ? 5 : 16, kPeriod, t += kPeriod);  // a few busy frames, a mean of 43 %
    EXPECT_NEAR(c.scale(), 0.6, 1e-9);
    frames(20 * 61, 5);
    EXPECT_NEAR(c.scale(), 1.0, 1e-9);  // and never above full size
}

TEST(RenderScale, AFixedScaleNeverChanges) {
    for (double fixed : {1.0, 0.75, 0.2, 3.0}) {
        RenderScaleController c(fixed);
        EXPECT_TRUE(c.fixed());
        const double want = std::clamp(fixed, 0.5, 1.0);
        for (int i = 0; i < 100; ++i) c.add(i % 2 ? 100 : 1, kPeriod, i * kPeriod);
        EXPECT_EQ(c.scale(), want) << fixed;
    }
}

// A page at a pixel ratio of 3 draws its 3D scene at one to two pixels a CSS pixel.
TEST(RenderScale, APagesRangeHoldsTheScaleBetweenOneAndTwoPixelsACssPixel) {
    const ScaleRange r = pageSceneScaleRange(3);
    EXPECT_NEAR(r.min, 1 / 3.0, 1e-12);
    EXPECT_NEAR(r.max, 2 / 3.0, 1e-12);
    RenderScaleController c(0, r.min, r.max);
    EXPECT_NEAR(c.scale(), 2 / 3.0, 1e-12);  // starts at its ceiling
    double t = 0;
    for (int i = 0; i < 30; ++i) c.add(100, kPeriod, t += kPeriod);
    EXPECT_NEAR(c.scale(), 1 / 3.0, 1e-12);
    for (int i = 0; i < 30 * 61; ++i) c.add(1, kPeriod, t += kPeriod);
    EXPECT_NEAR(c.scale(), 2 / 3.0, 1e-12);
    c.setRange(0.5, 0.5);  // a new range: the scale moves into it
    EXPECT_EQ(c.scale(), 0.5);
    EXPECT_NEAR(RenderScaleController(0.9, r.min, r.max).scale(), 2 / 3.0, 1e-12);  // a fixed scale too
    RenderScaleController asked(0.4);                                               // fixed before the page's range is known
    EXPECT_EQ(asked.scale(), 0.5);
    asked.setRange(r.min, r.max);
    EXPECT_EQ(asked.scale(), 0.4);

    struct Ratio {
        double ratio, min, max;
    };
    for (const Ratio& k :
         {Ratio{1, 1, 1}, Ratio{0.5, 1, 1}, Ratio{2, 0.5, 1}, Ratio{4, 0.25, 0.5}, Ratio{std::nan(""), 1, 1}}) {
        const ScaleRange got = pageSceneScaleRange(k.ratio);
        EXPECT_EQ(got.min, k.min) << k.ratio;
        EXPECT_EQ(got.max, k.max) << k.ratio;
    }
}

TEST(RenderScale, APagesFrameIsBusyForItsIntervalOnlyWhenThePictureCameLate) {
    struct Case {
        double work, interval, busy;
    };
    for (const Case& c : {Case{4, 16.7, 4}, Case{4, 24, 4}, Case{4, 33.4, 33.4}, Case{40, 50, 50}, Case{30, 17, 30}})
        EXPECT_EQ(pageFrameBusyMs(c.work, c.interval, kPeriod), c.busy) << c.work << " " << c.interval;
}

TEST(ProcessClock, CountsFromTheProcessStart) {
    const double a = processMillis();
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 24 * 3600 * 1000.0);  // a test process started within the day
    sleepUntilProcessMillis(a + 2);
    EXPECT_GE(processMillis(), a + 2);
    sleepUntilProcessMillis(a);  // a time gone by returns at once
}

}  // namespace
