/*
 * Turns progress reports into a terminal line and a loading screen, staying silent for loads that
 * end quickly. Heard opens a load at the first report with a depth above 0, hands later ones to
 * Show when enough time has passed, and calls Finish when the depth is back at 0. Nothing is drawn
 * between reports, as there is no timer.
 */
#include "game/loading_reporter.h"

#include <chrono>
#include <cmath>

namespace game {

LoadingReporter::LoadingReporter(std::FILE* terminal, bool rewrite, Screen screen, Clock clock)
    : terminal_(terminal),
      rewrite_(rewrite),
      screen_(std::move(screen)),
      clock_(std::move(clock)) {}

LoadingReporter::~LoadingReporter() {
    // The listener holds a pointer to this object, so it must be removed before the object goes.
    if (listening_) {
        engine::Progress::SetListener({});
    }
}

void LoadingReporter::Listen() {
    listening_ = true;
    engine::Progress::SetListener([this](const engine::ProgressStatus& status) { Heard(status); });
}

double LoadingReporter::SteadyClock() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void LoadingReporter::Heard(const engine::ProgressStatus& status) {
    const double now = clock_();
    if (status.depth == 0) {
        Finish(now);
        return;
    }
    if (!open_) {
        open_ = true;
        shown_ = false;
        started_ = now;
        loadName_ = status.task;
    }
    // For a load opened at 10.0 s, reports before 10.5 are dropped; one drawn at 10.5 holds back
    // the next until 10.6.
    if (now - started_ < kShowAfter || (shown_ && now - drawn_ < kRedrawEvery)) {
        return;
    }
    Show(status, now);
}

void LoadingReporter::Show(const engine::ProgressStatus& status, double now) {
    const int percent = static_cast<int>(std::floor(status.fraction * 100.0f));
    lastText_ = status.task;
    if (terminal_ && (rewrite_ || !shown_)) {
        std::fprintf(terminal_, rewrite_ ? "\r%s... %3d %%\x1b[K" : "%s... %d %%\n",
                     status.task.c_str(), percent);
        std::fflush(terminal_);
    }
    if (screen_) {
        screen_(status.task, status.fraction);
    }
    shown_ = true;
    drawn_ = now;
}

void LoadingReporter::Finish(double now) {
    // A load that was never shown ends without output.
    if (open_ && shown_) {
        if (terminal_) {
            // On a terminal the line is rewritten; \x1b[K clears what a longer text left.
            std::fprintf(terminal_,
                         rewrite_ ? "\r%s: done in %.1f s\x1b[K\n" : "%s: done in %.1f s\n",
                         loadName_.c_str(), now - started_);
            std::fflush(terminal_);
        }
        if (screen_) {
            screen_(lastText_, 1.0f);
        }
    }
    open_ = false;
    shown_ = false;
}

}  // namespace game
