#pragma once
// The persistent preference store: a flat map from a case-sensitive key to one 32-bit int, 32-bit
// float or string. Absent keys (or a key read with another kind than it holds) read 0, 0.0f or "".
// With a file, Save() writes every value at once, atomically and durably (temp file, fsync,
// rename); FlushIfDue() saves a changed store at most once a second of wall time. A file that
// cannot be read is kept aside under a new name, a warning is logged and the store starts empty.
// Main thread only.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

class PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;

    PreferenceStore();  // in memory only: Save() does nothing
    explicit PreferenceStore(std::filesystem::path file);

    int GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values_.count(key) > 0; }
    void DeleteKey(const std::string& key);
    const std::map<std::string, Value>& values() const { return values_; }

    /// Writes all values now. Returns false (and logs a warning) when the file cannot be written.
    bool Save();
    /// Saves if something changed and the last save is at least `interval` ago.
    void FlushIfDue(std::chrono::milliseconds interval = std::chrono::seconds(1));
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }
    /// Where an unreadable file was moved at load, or empty.
    const std::filesystem::path& setAside() const { return setAside_; }

private:
    void Load();
    // Moves the file out of the way under a new name and logs why (`problem`) and what follows.
    void SetAside(const std::string& problem, const std::string& outcome);
    void Set(const std::string& key, Value v);

    std::filesystem::path file_;
    std::filesystem::path setAside_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point lastSave_;
};
