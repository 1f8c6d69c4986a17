#pragma once
// The persistent preference store: a flat map from a case-sensitive key to one 32-bit int, 32-bit
// float or string. Absent keys (or a key read with another kind than it holds) read 0, 0.0f or "".
// Keys and strings are UTF-8: an ill-formed byte given to a setter is stored as U+FFFD.
//
// With a file, Save() writes every value at once, atomically and durably (temp file, fsync,
// rename), and the file it replaces becomes the last good copy beside it (backup()). FlushIfDue()
// saves a changed store at most once a second of wall time, on a writer thread of the store's own,
// so the frame that asks pays only for putting the text together. Loading cleans the temp files of
// writers that were killed, and never gives a damaged file up whole: every entry that still reads
// is kept, what it lacks comes from the last good copy, the damaged file is kept aside under a new
// name, and one warning names what was lost. The setters and getters are for one thread (the main
// loop); the writer thread only writes files.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/prefs/preference_file.hpp"

class PreferenceStore {
public:
    using Value = PreferenceFile::Value;

    PreferenceStore();  // in memory only: Save() does nothing
    explicit PreferenceStore(std::filesystem::path file);
    ~PreferenceStore();  // waits for a write under way
    PreferenceStore(PreferenceStore&&) noexcept;
    PreferenceStore& operator=(PreferenceStore&&) noexcept;  // the old store's write finishes first

    int GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values_.count(key) > 0; }
    void DeleteKey(const std::string& key);
    const std::map<std::string, Value>& values() const { return values_; }

    /// Writes all values now, on the calling thread (after a write under way). Returns false (and
    /// logs a warning) when the file cannot be written.
    bool Save();
    /// Saves if something changed and the last save is at least `interval` ago. The file is
    /// written on the store's writer thread; while a write is under way nothing new is started.
    void FlushIfDue(std::chrono::milliseconds interval = std::chrono::seconds(1));
    /// Waits until every write that FlushIfDue started is on disk. A failed one is logged and the
    /// store counts as changed again.
    void WaitForWrites();
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }
    /// The last good copy: the file as it was before the latest save.
    const std::filesystem::path& backup() const { return backup_; }
    /// Where an unreadable file was moved at load, or empty.
    const std::filesystem::path& setAside() const { return setAside_; }

private:
    struct Writer;

    void Load();
    // Moves the file out of the way under a new name and logs why (`problem`) and what follows.
    void SetAside(const std::string& problem, const std::string& outcome);
    void Set(const std::string& key, Value v);
    // A background write that failed: logged, and the store is changed again.
    void CollectFailure();

    std::filesystem::path file_;
    std::filesystem::path backup_;
    std::filesystem::path setAside_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point lastSave_;
    std::unique_ptr<Writer> writer_;
};
