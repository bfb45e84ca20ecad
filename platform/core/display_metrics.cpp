/*
 * Keeps one process-wide DisplayMetrics behind a mutex: Set cleans a copy and stores it whole, and
 * Current returns a copy, so a reader on another thread never sees half of an update.
 */
#include "platform/core/display_metrics.h"

#include <cmath>
#include <mutex>

namespace engine {
namespace {

std::mutex& MetricsLock() {
    static std::mutex lock;
    return lock;
}

DisplayMetrics& Stored() {
    static DisplayMetrics metrics;
    return metrics;
}

// NaN, infinities and negatives become 0, which stands for unknown density or no inset.
float Usable(float value) {
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

}  // namespace

DisplayMetrics DisplayMetrics::Current() {
    std::lock_guard<std::mutex> hold(MetricsLock());
    return Stored();
}

void DisplayMetrics::Set(const DisplayMetrics& metrics) {
    DisplayMetrics clean;
    clean.dotsPerInch = Usable(metrics.dotsPerInch);
    clean.safeArea = {Usable(metrics.safeArea.left), Usable(metrics.safeArea.right),
                      Usable(metrics.safeArea.top), Usable(metrics.safeArea.bottom)};
    std::lock_guard<std::mutex> hold(MetricsLock());
    Stored() = clean;
}

}  // namespace engine
