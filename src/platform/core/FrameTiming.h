// src/platform/core/FrameTiming.h: what a window's frame loop needs to keep time: the pacer that
// schedules when each finished frame is presented, the figures of recent frames (the F3 overlay), the frame log's
// CSV rows and the render-scale controller. Plain arithmetic on seconds handed in by the caller, so
// that tests drive it with a clock of their own.
#pragma once

#include <cstddef>
#include <deque>
#include <ostream>
#include <string>

// Schedules frame presents on absolute deadlines: each one is the one before plus a period, so time
// lost to a late wake-up is made up on the next frame instead of adding up. The frame is presented at
// its deadline rather than started at it, so that how long a frame's work took does not show in when
// the player sees it: the pictures come at an even pace as long as the work fits in the period.
class FramePacer {
public:
    // A frame whose picture was finished at `now`: how long to wait before presenting it. A
    // period of 0 or less paces nothing. The first frame of a pace is presented at once and starts the
    // cadence. A frame late by less than half a period is presented at once and keeps the cadence;
    // later than that, the cadence starts again from `now`, so a stall is not followed by a burst of
    // frames.
    double waitAfter(double now, double period);
    // When the frame is to be presented, as last scheduled.
    double deadline() const { return deadline_; }

private:
    double deadline_ = 0;
    double period_ = 0;
};

// The frame rate a window paces to: `maxFps` when the player chose one (it replaces the game's own
// target, so a faster display can be used), else the game's target frame rate, not above the
// display's refresh rate; the display's rate when the game asks for none. 60 for a display that does
// not say.
double pacedFrameRate(int maxFps, int gameTarget, int displayHz);

// One presented frame, in milliseconds of wall-clock time.
struct FrameTimes {
    double t = 0;         // when it was presented, since the process started
    double interval = 0;  // since the frame presented before it (0 for the first)
    double work = 0;      // the frame's own work: input, the game's step and the drawing calls
    double swap = 0;      // handing the picture to the window system (and finishing the drawing)
    double sleep = 0;     // waited between finishing the picture and presenting it, to keep the pace
    double renderScale = 1;
};

// Mean and 99th percentile of recent frames' times, over a window of seconds.
class FrameStats {
public:
    explicit FrameStats(double windowMs = 2000) : windowMs_(windowMs) {}
    void add(const FrameTimes& f);
    struct Figure {
        double mean = 0, p99 = 0;
    };
    Figure interval() const { return figure(&FrameTimes::interval); }
    Figure work() const { return figure(&FrameTimes::work); }
    Figure swap() const { return figure(&FrameTimes::swap); }
    Figure sleep() const { return figure(&FrameTimes::sleep); }
    size_t count() const { return frames_.size(); }
    // The overlay's lines.
    std::string text(int drawCalls) const;

private:
    Figure figure(double FrameTimes::*field) const;
    double windowMs_;
    std::deque<FrameTimes> frames_;
};

// The 99th percentile (nearest rank) of a set of values; 0 for none.
double percentile99(std::deque<double> values);

// `--frame-log FILE`: one CSV row per presented frame after a header line.
class FrameLog {
public:
    static constexpr const char* kHeader = "frame,t_ms,interval_ms,work_ms,swap_ms,sleep_ms,render_scale";
    explicit FrameLog(std::ostream& out);
    void write(long long frame, const FrameTimes& f);

private:
    std::ostream& out_;
};

// A web page's frame: the browser gives no swap time, and its drawing happens after the frame
// callback returns. A callback that came more than half a budget late (the browser dropped a
// picture: its drawing is behind) counts as busy for its whole interval; one on time, for its own
// work.
double pageFrameBusyMs(double workMs, double intervalMs, double budgetMs);

// The range of a page's 3D scene, as shares of a canvas drawn at `pixelRatio` pixels a CSS pixel:
// from one pixel a CSS pixel to two (never above the canvas). The UI is drawn at the full ratio.
struct ScaleRange {
    double min = 1, max = 1;
};
ScaleRange pageSceneScaleRange(double pixelRatio);

// Milliseconds since this process started (its exec), on the monotonic clock.
double processMillis();
// Sleeps until processMillis() reaches `ms` (at once when it has).
void sleepUntilProcessMillis(double ms);

// Picks the scale of the 3D scene's drawing from the frames' busy times (work and swap): down at
// once when frames run over their budget, up a step after each second whose frames were busy for
// less than 70 % of it on average. A fixed scale (`--render-scale`) is never changed.
class RenderScaleController {
public:
    static constexpr double kMin = 0.5, kMax = 1.0;  // the desktop window's range
    static constexpr double kStepUp = 0.05;
    static constexpr int kOverRun = 3;         // frames in a row over the budget before going down
    static constexpr double kRoomShare = 0.7;  // a mean busy time under this share of the budget is room
    static constexpr double kRoomMs = 1000;    // over this long

    // `fixed` above 0: that scale, within the range, for good.
    explicit RenderScaleController(double fixed = 0, double minScale = kMin, double maxScale = kMax);
    bool fixed() const { return fixed_; }
    double scale() const { return scale_; }
    double minScale() const { return min_; }
    double maxScale() const { return max_; }
    // A new range (a page whose pixel ratio changed); the scale moves into it (a fixed one: the
    // scale asked for, within it).
    void setRange(double minScale, double maxScale);
    // One frame's busy time, with the budget it had (both ms) and its presentation time (ms).
    void add(double busyMs, double budgetMs, double tMs);

private:
    bool fixed_ = false;
    double asked_ = 1;  // the fixed scale asked for, kept within each range
    double min_ = kMin, max_ = kMax;
    double scale_ = kMax;
    int over_ = 0;
    double windowStart_ = -1;
    double busySum_ = 0;
    int busyFrames_ = 0;
};
