#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "platform/core/progress.h"

namespace game {

// Shows the loads that last: once a task (a scene load, a navigation bake) has run for
// kShowAfter seconds, a progress line on the terminal and, with a window, a loading screen,
// both redrawn at most every kRedrawEvery seconds and once more when the load ends.
class LoadingReporter {
  public:
    static constexpr double kShowAfter = 0.5;    // seconds of wall-clock time
    static constexpr double kRedrawEvery = 0.1;  // seconds

    using Screen = std::function<void(const std::string& text, float fraction)>;
    using Clock = std::function<double()>;  // seconds, steady

    // `terminal` may be null (no line); `screen` may be empty (no window). `rewrite`: the
    // terminal line is redrawn in place ('\r'), as on an interactive terminal; otherwise a
    // line is written when the load shows and when it ends.
    LoadingReporter(std::FILE* terminal, bool rewrite, Screen screen, Clock clock = SteadyClock);

    // Makes this reporter the progress listener until it goes.
    void Listen();
    ~LoadingReporter();
    LoadingReporter(const LoadingReporter&) = delete;
    LoadingReporter& operator=(const LoadingReporter&) = delete;

    void Heard(const engine::ProgressStatus& status);

    static double SteadyClock();

  private:
    void Show(const engine::ProgressStatus& status, double now);
    void Finish(double now);

    std::FILE* terminal_;
    bool rewrite_;
    Screen screen_;
    Clock clock_;
    bool listening_ = false;
    bool open_ = false;     // a load is running
    bool shown_ = false;    // and has been shown
    double started_ = 0.0;  // clock seconds
    double drawn_ = 0.0;
    std::string lastText_;  // the task last shown
    std::string loadName_;  // the outermost task of the load
};

}  // namespace game
