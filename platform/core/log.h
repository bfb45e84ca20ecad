#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Severity of an engine log line.
enum class LogLevel { Info, Warning, Error };

// One line of the engine log as a sink receives it.
struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine log: info, warning and error lines go to stderr (unless muted) and to every
// installed sink. One thread; no locking.
namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Turns the stderr copy of the log off or on (on by default); sinks still receive lines.
void SetStderrEnabled(bool enabled);
// The least severe level the stderr copy shows (Info by default: every line); sinks still
// receive every line.
void SetConsoleLevel(LogLevel level);
LogLevel consoleLevel();
// Reads "info", "warning" or "error"; false for anything else.
bool ParseLevel(std::string_view text, LogLevel& level);

using Sink = std::function<void(const LogLine&)>;
// Installs a sink and returns its id for RemoveSink.
int AddSink(Sink sink);
void RemoveSink(int id);
}  // namespace Log

// Collects every log line written while it lives; tests assert on what it captured.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    // True when some captured line of the level contains the text.
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<LogLine> lines_;
    int sinkId_;
};

}  // namespace engine
