#include "platform/core/FrameTiming.h"

#include <fmt/format.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fstream>
#include <numeric>
#include <sstream>
#include <vector>

double FramePacer::waitAfter(double now, double period) {
    if (!(period > 0)) {
        period_ = 0;
        return 0;
    }
    if (period != period_) {  // a first frame, or a new pace: the cadence starts here
        period_ = period;
        deadline_ = now;
        return 0;
    }
    deadline_ += period;
    if (deadline_ >= now) return deadline_ - now;
    if (now - deadline_ > period / 2) deadline_ = now;  // far behind: start the cadence again
    return 0;
}

double pacedFrameRate(int maxFps, int gameTarget, int displayHz) {
    if (maxFps > 0) return maxFps;
    const int display = displayHz > 0 ? displayHz : 60;
    return gameTarget > 0 ? std::min(gameTarget, display) : display;
}

// ---- recent frames ----

double percentile99(std::deque<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(0.99 * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

void FrameStats::add(const FrameTimes& f) {
    frames_.push_back(f);
    while (!frames_.empty() && frames_.front().t < f.t - windowMs_) frames_.pop_front();
}

FrameStats::Figure FrameStats::figure(double FrameTimes::*field) const {
    if (frames_.empty()) return {};
    std::deque<double> v;
    for (const FrameTimes& f : frames_) v.push_back(f.*field);
    return {std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()), percentile99(std::move(v))};
}

std::string FrameStats::text(int drawCalls) const {
    const Figure i = interval(), w = work(), s = swap(), z = sleep();
    const double fps = i.mean > 0 ? 1000.0 / i.mean : 0;
    const double scale = frames_.empty() ? 1 : frames_.back().renderScale;
    return fmt::format(
        "{:.1f} fps  x{:.2f}\n"
        "ms: mean, p99\n"
        "frame {:.1f} {:.1f}\n"
        "work {:.1f} {:.1f}\n"
        "swap {:.1f} {:.1f}\n"
        "sleep {:.1f} {:.1f}\n"
        "{} draws",
        fps, scale, i.mean, i.p99, w.mean, w.p99, s.mean, s.p99, z.mean, z.p99, drawCalls);
}

// ---- the log ----

FrameLog::FrameLog(std::ostream& out) : out_(out) { out_ << kHeader << '\n'; }

void FrameLog::write(long long frame, const FrameTimes& f) {
    out_ << fmt::format("{},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f}\n", frame, f.t, f.interval, f.work, f.swap, f.sleep,
                        f.renderScale);
}

namespace {

double clockMillis(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The monotonic time of the process's start. The kernel gives the start in clock ticks since boot
// (a hundredth of a second here), rounded down: the figures it yields err long by at most a tick.
double processStartMonotonic() {
    const double mono = clockMillis(CLOCK_MONOTONIC), boot = clockMillis(CLOCK_BOOTTIME);
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return mono;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // After the command's name: state is the 3rd field, the start time the 22nd.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i < 22) continue;
        const long ticks = sysconf(_SC_CLK_TCK);
        const double startBoot = std::strtod(field.c_str(), nullptr) * 1e3 / double(ticks > 0 ? ticks : 100);
        return mono - std::max(0.0, boot - startBoot);
    }
    return mono;
}

// Taken when the program's statics are made, before main.
const double kProcessStart = processStartMonotonic();

}  // namespace

double processMillis() { return clockMillis(CLOCK_MONOTONIC) - kProcessStart; }

void sleepUntilProcessMillis(double ms) {
    const double at = kProcessStart + ms;
    timespec ts{};
    ts.tv_sec = time_t(at / 1e3);
    ts.tv_nsec = long((at - double(ts.tv_sec) * 1e3) * 1e6);
    ts.tv_nsec = std::clamp(ts.tv_nsec, 0L, 999'999'999L);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

// ---- render scale ----

RenderScaleController::RenderScaleController(double fixed, double minScale, double maxScale) {
    fixed_ = fixed > 0;
    asked_ = fixed_ ? fixed : 1;
    scale_ = asked_;
    setRange(minScale, maxScale);
}

void RenderScaleController::setRange(double minScale, double maxScale) {
    min_ = std::clamp(std::isfinite(minScale) ? minScale : kMin, 0.05, 1.0);
    max_ = std::clamp(std::isfinite(maxScale) ? maxScale : kMax, min_, 1.0);
    scale_ = std::clamp(fixed_ ? asked_ : scale_, min_, max_);
}

void RenderScaleController::add(double busyMs, double budgetMs, double tMs) {
    if (fixed_ || !(budgetMs > 0) || !std::isfinite(busyMs)) return;
    if (windowStart_ < 0) windowStart_ = tMs;
    if (busyMs > budgetMs) {
        if (++over_ >= kOverRun) {
            // The scene's cost goes with its pixels, the square of the scale: aim a little under the
            // budget, and at least a tenth down. Scales come in steps of 0.05, so the offscreen
            // target is made again only now and then.
            const double aim = std::min(scale_ * std::sqrt(0.85 * budgetMs / busyMs), scale_ * 0.9);
            scale_ = std::max(min_, std::floor(aim * 20 + 1e-9) / 20);
            over_ = 0;
            windowStart_ = tMs;  // the second of room starts again
            busySum_ = 0;
            busyFrames_ = 0;
            return;
        }
    } else {
        over_ = 0;
    }
    busySum_ += busyMs;
    ++busyFrames_;
    if (tMs - windowStart_ < kRoomMs) return;
    if (busySum_ / double(busyFrames_) < budgetMs * kRoomShare) scale_ = std::min(max_, scale_ + kStepUp);
    windowStart_ = tMs;
    busySum_ = 0;
    busyFrames_ = 0;
}

double pageFrameBusyMs(double workMs, double intervalMs, double budgetMs) {
    return intervalMs > budgetMs * 1.5 ? std::max(intervalMs, workMs) : workMs;
}

ScaleRange pageSceneScaleRange(double pixelRatio) {
    if (!(pixelRatio > 1) || !std::isfinite(pixelRatio)) return {1, 1};
    return {1 / pixelRatio, std::min(1.0, 2 / pixelRatio)};
}
