/*
 * Sends each log line down two independent paths: the console (stderr, or the system log on
 * Android), filtered by a switch and a minimum level, and then the installed sinks, which get the
 * line whatever the console settings are. Info, Warning and Error all go through Write, and the
 * settings and sinks sit in one shared state. LogCapture is a sink tied to an object's lifetime:
 * it registers on construction, collects lines and unregisters on destruction.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <utility>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace engine {
namespace {

struct LogState {
    bool stderrEnabled = true;
    LogLevel consoleLevel = LogLevel::Info;
    int nextSinkId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

// A function-local static is built on first use, so logging also works from the initialisers of
// other globals.
LogState& State() {
    static LogState state;
    return state;
}

// ParseLevel compares against these same words, so a change here changes both the printed tag and
// the accepted setting.
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    // The comparison relies on LogLevel being declared from least to most severe.
    if (state.stderrEnabled && level >= state.consoleLevel) {
#if defined(__ANDROID__)
        // A phone app has no terminal: the console is the system log (adb logcat -s Sandbox).
        const int priority = level == LogLevel::Error     ? ANDROID_LOG_ERROR
                             : level == LogLevel::Warning ? ANDROID_LOG_WARN
                                                          : ANDROID_LOG_INFO;
        __android_log_print(priority, "Sandbox", "%.*s", static_cast<int>(text.size()),
                            text.data());
#else
        // A string_view need not end in a null character, so the length is passed as the
        // precision.
        std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(text.size()),
                     text.data());
#endif
    }
    if (state.sinks.empty()) {
        return;
    }
    // The text is copied into a string only once a sink is known to want it.
    const LogLine line{level, std::string(text)};
    // A sink may remove itself while being called; iterate over a copy.
    auto sinks = state.sinks;
    for (auto& [id, sink] : sinks) {
        sink(line);
    }
}

void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void SetStderrEnabled(bool enabled) {
    State().stderrEnabled = enabled;
}

void SetConsoleLevel(LogLevel level) {
    State().consoleLevel = level;
}

LogLevel consoleLevel() {
    return State().consoleLevel;
}

// The match is exact and case-sensitive; on failure `level` keeps its old value.
bool ParseLevel(std::string_view text, LogLevel& level) {
    for (LogLevel candidate : {LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        if (text == Prefix(candidate)) {
            level = candidate;
            return true;
        }
    }
    return false;
}

int AddSink(Sink sink) {
    LogState& state = State();
    const int id = state.nextSinkId++;
    state.sinks.emplace_back(id, std::move(sink));
    return id;
}

// An id that is not installed removes nothing.
void RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace Log

LogCapture::LogCapture() {
    sinkId_ = Log::AddSink([this](const LogLine& line) { lines_.push_back(line); });
}

// The sink holds `this`, so it must be gone before the captured lines are destroyed.
LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId_);
}

// An empty text matches any captured line of the level.
bool LogCapture::Contains(std::string_view text, LogLevel level) const {
    for (const LogLine& line : lines_) {
        if (line.level == level && line.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const LogLine& line : lines_) {
        if (line.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int count = 0;
    for (const LogLine& line : lines_) {
        count += line.level == level ? 1 : 0;
    }
    return count;
}

}  // namespace engine
