/*
 * Sends each message to one place: the current LogCapture if there is one, else the open file,
 * else stderr. Info, Warning and Error all go through Write, which picks the target from globals
 * shared by the whole process.
 */
#include "platform/engine/log.hpp"

#include <cstdio>

namespace {
LogCapture* g_capture = nullptr;
FILE* g_file = nullptr;
LogLevel g_printLevel = LogLevel::Info;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text) {
    if (g_capture) {
        g_capture->lines_.push_back({level, std::string(text)});
        return;
    }
    // The print level filters stderr only; an open file receives messages of every level.
    if (level < g_printLevel && !g_file) return;
    FILE* out = g_file ? g_file : stderr;
    // The length is passed along because a string_view need not end in a zero byte.
    std::fprintf(out, "[%s] %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    if (g_file) std::fflush(g_file);
}
bool Enabled(LogLevel level) { return g_capture || g_file || level >= g_printLevel; }
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

bool SetFile(const std::string& path) {
    if (g_file) {
        std::fclose(g_file);
        g_file = nullptr;
    }
    if (path.empty()) return true;
    g_file = std::fopen(path.c_str(), "a");
    // After a failed open g_file is null, so messages go to stderr again.
    return g_file != nullptr;
}
void SetPrintLevel(LogLevel level) { g_printLevel = level; }
}  // namespace Log

LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
// Captures nest, so they must end in the reverse order of their making.
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text == text) return true;
    return false;
}
bool LogCapture::ContainsSubstring(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}
int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_) n += l.level == level;
    return n;
}
