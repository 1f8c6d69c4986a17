#pragma once
// The debug log: info, warning and error lines. Lines go to stderr (or a file) and, while a
// LogCapture exists, into its list so that tests can read them. Main thread only.
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
/// Whether a line of this level goes anywhere (printed or captured): check it before building an
/// expensive line in a hot path.
bool Enabled(LogLevel level);

/// Sends lines to FILE (appended) instead of stderr; empty path restores stderr. Returns false if
/// the file cannot be opened.
bool SetFile(const std::string& path);
/// Below this level lines are not printed (they are still captured). Default: Info.
/// (A log file set with SetFile takes every level.)
void SetPrintLevel(LogLevel level);
}  // namespace Log

/// Collects every line written while it exists (innermost capture only); prints nothing meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(std::string_view text, LogLevel level) const;  // a line equal to text at level
    bool ContainsSubstring(std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
    LogCapture* previous_;
};
