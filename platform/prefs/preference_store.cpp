/*
 * Keeps preferences in a map in memory and carries them to and from disk. Loading merges a damaged
 * or missing file with its backup copy and marks the store changed, so a later save replaces what
 * was lost. Setters touch the map and a changed flag; a periodic flush turns the map into text on
 * the calling thread and hands that text to a background writer. The two threads therefore share
 * no preference values, just a small mutex-guarded mailbox with a job, a busy flag and an error. A
 * failed background write comes back through that mailbox and marks the store changed again on the
 * next flush or wait.
 */
#include "platform/prefs/preference_store.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/engine/log.hpp"
#include "platform/system/durable_file.hpp"
#include "platform/system/utf8.hpp"

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWriterThread = false;  // a browser without threads writes on the frame
#else
constexpr bool kWriterThread = true;
#endif

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Returns nullopt when the file cannot be opened but an empty string for an empty file, so Load
// can tell the two apart.
std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    return std::move(buf).str();
}
}  // namespace

// Writes the file, one write at a time, from the writer thread (FlushIfDue) or the caller (Save).
struct PreferenceStore::Writer {
    std::filesystem::path file, backup;
    // Whether the file on disk is one that read cleanly or that this store wrote: only such a file
    // may become the last good copy. Guarded by fileMutex.
    bool fileIsGood = false;
    // Held for a whole write, so Save and the writer thread cannot write the file at the same
    // time. It is never taken while m is held.
    std::mutex fileMutex;

    std::mutex m;  // guards the fields below
    std::condition_variable cv;
    // Text waiting for the thread. Run empties this before it writes, so a write under way shows
    // in writing instead; Busy and Drain must check both.
    std::optional<std::string> job;
    bool writing = false;
    bool stop = false;
    std::optional<std::string> failure;
    std::thread thread;

    bool Write(const std::string& data, std::string& error) {
        std::lock_guard<std::mutex> lock(fileMutex);
        // A damaged file must not replace the last good copy, so until one write has succeeded
        // over it the plain Write is used and the backup stays as it is.
        bool ok = fileIsGood ? DurableFile::WriteKeepingPrevious(file, data, backup, error)
                             : DurableFile::Write(file, data, error);
        if (ok) fileIsGood = true;
        return ok;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            cv.wait(lock, [&] { return stop || job.has_value(); });
            // Waking without a job means stop was set. Testing the job rather than stop lets text
            // handed over just before destruction still reach the disk.
            if (!job) return;
            std::string data = std::move(*job);
            job.reset();
            writing = true;
            // The disk work runs without m, so Busy on the main loop does not wait for it.
            lock.unlock();
            std::string error;
            bool ok = Write(data, error);
            lock.lock();
            writing = false;
            // Stored under the same lock that clears writing, so a caller returning from Drain
            // already sees the error.
            if (!ok) failure = error;
            cv.notify_all();
        }
    }

    void Hand(std::string data) {
        std::lock_guard<std::mutex> lock(m);
        // The thread starts with the first background write; a store that is just read or saved
        // directly never has one.
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        job = std::move(data);
        // Run and Drain wait on the same condition variable with different predicates, so waking a
        // single waiter could wake the wrong one.
        cv.notify_all();
    }

    bool Busy() {
        std::lock_guard<std::mutex> lock(m);
        return writing || job.has_value();
    }

    void Drain() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return !writing && !job; });
    }

    ~Writer() {
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
            cv.notify_all();
        }
        // The lock is released before joining, because Run needs m to see stop and to finish its
        // last job.
        if (thread.joinable()) thread.join();
    }
};

PreferenceStore::PreferenceStore() : lastSave_(std::chrono::steady_clock::now()) {}

PreferenceStore::PreferenceStore(std::filesystem::path file)
    : file_(std::move(file)), lastSave_(std::chrono::steady_clock::now()), writer_(std::make_unique<Writer>()) {
    backup_ = file_;
    // Appends to the file name itself: prefs.json gives prefs.json.bak in the same folder.
    backup_ += ".bak";
    writer_->file = file_;
    writer_->backup = backup_;
    Load();
}

// These are defaulted here, where Writer is complete, since unique_ptr needs the full type to
// delete it. The thread points at the heap-allocated Writer, not at the store, so moving a store
// leaves a running write undisturbed.
PreferenceStore::~PreferenceStore() = default;  // the writer finishes its write, then stops
PreferenceStore::PreferenceStore(PreferenceStore&&) noexcept = default;
PreferenceStore& PreferenceStore::operator=(PreferenceStore&&) noexcept = default;

int PreferenceStore::GetInt(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : 0;
}
float PreferenceStore::GetFloat(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0.0f;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}
std::string PreferenceStore::GetString(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

void PreferenceStore::Set(const std::string& key, Value v) {
    // The file holds UTF-8 only; a key with a bad byte is stored under its repaired form.
    if (!Utf8::IsValid(key)) return Set(Utf8::Repaired(key), std::move(v));
    auto it = values_.find(key);
    // Variant equality compares the kind too: setting int 1 over int 1 changes nothing, while
    // float 1.0 over int 1 replaces it and marks the store changed.
    if (it != values_.end() && it->second == v) return;
    values_.insert_or_assign(it, key, std::move(v));
    dirty_ = true;
}
void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Set(key, Utf8::IsValid(value) ? value : Utf8::Repaired(value));
}

void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

void PreferenceStore::Load() {
    int cleaned = DurableFile::RemoveAbandonedTemporaries(file_) + DurableFile::RemoveAbandonedTemporaries(backup_);
    if (cleaned > 0)
        Log::Info("Preferences: removed " + std::to_string(cleaned) + " temporary file(s) of interrupted saves");

    // With an error code, exists reports a failed check as false instead of throwing.
    std::error_code ec;
    bool haveFile = std::filesystem::exists(file_, ec);
    bool haveBackup = std::filesystem::exists(backup_, ec);
    std::optional<PreferenceFile::Contents> main;
    std::string problem;
    if (haveFile) {
        std::optional<std::string> text = ReadWhole(file_);
        if (!text) {
            problem = "cannot be opened: " + std::string(std::strerror(errno));
        } else {
            main = PreferenceFile::Decode(*text);
            if (main->wellFormed && main->unreadable.empty()) {
                values_ = std::move(main->values);
                // No lock is needed, as Load runs in the constructor before any writer thread
                // exists.
                writer_->fileIsGood = true;
                return;
            }
            if (!main->looksLikePreferences)
                problem = "could not be read (not a preference file)";
            else if (main->unreadable.empty())
                problem = "is cut short or damaged";
            else
                problem = "has entries that could not be read (" + Join(main->unreadable) + ")";
        }
    } else if (!haveBackup) {
        return;  // a new installation
    }

    // The file is damaged or missing (a save can leave only the copy where the file system has
    // no hard links): what it still holds wins, the last good copy gives the rest.
    std::optional<PreferenceFile::Contents> copy;
    if (haveBackup)
        if (std::optional<std::string> text = ReadWhole(backup_)) copy = PreferenceFile::Decode(*text);
    std::size_t fromCopy = 0;
    std::vector<std::string> lost;
    if (copy) {
        values_ = std::move(copy->values);
        fromCopy = values_.size();
    }
    if (main) {
        for (auto& [key, v] : main->values) {
            // Counts down to the entries that only the copy supplied. With A, B, C in the copy and
            // B, C, D in the file, 3 drops to 1: A comes from the copy, while B, C and D take the
            // file's values. File keys are unique, so each copy key is subtracted at most once.
            if (values_.count(key)) --fromCopy;
            values_.insert_or_assign(key, std::move(v));
        }
        // An unreadable key that the copy supplied is not lost. A "line N" name normally matches
        // no key and so is reported.
        for (const std::string& name : main->unreadable)
            if (!values_.count(name)) lost.push_back(name);
    }
    // fileIsGood stays false here, so that save leaves the last good copy alone.
    dirty_ = true;  // the next save writes the file anew

    std::string outcome;
    if (fromCopy > 0)
        outcome = std::to_string(fromCopy) + " entr" + (fromCopy == 1 ? "y was" : "ies were") +
                  " taken from the last good copy " + backup_.string();
    else if (haveBackup)
        outcome = "its last good copy " + backup_.string() + " added nothing";
    if (!lost.empty()) outcome += (outcome.empty() ? "" : "; ") + std::string("lost: ") + Join(lost);
    outcome += (outcome.empty() ? "" : "; ") +
               std::string(values_.empty() ? "the game starts with defaults" : "every other entry is kept");
    if (!haveFile) {
        Log::Warning("The preference file " + file_.string() + " is missing; " + outcome);
        return;
    }
    SetAside(problem, outcome);
}

void PreferenceStore::SetAside(const std::string& problem, const std::string& outcome) {
    std::error_code ec;
    setAside_ = file_;
    setAside_ += ".unreadable-" + DurableFile::Timestamp();
    // Tries -1, -2 and so on until the name is free, since a rename can replace an existing file.
    for (int n = 1; std::filesystem::exists(setAside_, ec); ++n) {
        setAside_ = file_;
        setAside_ += ".unreadable-" + DurableFile::Timestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file_, setAside_, ec);
    Log::Warning("The preference file " + file_.string() + " " + problem + "; it was kept as " + setAside_.string() +
                 "; " + outcome);
}

void PreferenceStore::CollectFailure() {
    if (!writer_) return;
    std::optional<std::string> failure;
    {
        std::lock_guard<std::mutex> lock(writer_->m);
        // Swapping empties the slot, so one failure is reported once, and logging happens after
        // the lock is released.
        failure.swap(writer_->failure);
    }
    if (!failure) return;
    dirty_ = true;
    Log::Warning("The preferences could not be saved to " + file_.string() + ": " + *failure +
                 "; check that the data folder is writable");
}

void PreferenceStore::WaitForWrites() {
    if (!writer_) return;
    writer_->Drain();
    CollectFailure();
}

bool PreferenceStore::Save() {
    // Set even if the write then fails, so FlushIfDue waits a full interval before trying again.
    lastSave_ = std::chrono::steady_clock::now();
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    // Waiting first keeps the order right: an older snapshot still queued could otherwise land on
    // top of the newer one written here.
    WaitForWrites();
    std::string error;
    if (writer_->Write(PreferenceFile::Encode(values_), error)) {
        dirty_ = false;
        return true;
    }
    Log::Warning("The preferences could not be saved to " + file_.string() + ": " + error +
                 "; check that the data folder is writable");
    return false;
}

void PreferenceStore::FlushIfDue(std::chrono::milliseconds interval) {
    if (file_.empty()) return;
    CollectFailure();
    if (!dirty_) return;
    auto now = std::chrono::steady_clock::now();
    // With a one-second interval and a save at 0 ms, a change at 400 ms is written by the first
    // call from 1000 ms on, together with all changes made in between.
    if (now - lastSave_ < interval) return;
    if (!kWriterThread) {
        Save();
        return;
    }
    // dirty_ and lastSave_ stay untouched, so no change is forgotten and snapshots do not pile up
    // behind a slow disk.
    if (writer_->Busy()) return;  // the next frame tries again
    lastSave_ = now;
    // Cleared at hand-over, not at completion, so a setter called during the write marks the store
    // changed anew; CollectFailure sets it again if the write fails.
    dirty_ = false;
    writer_->Hand(PreferenceFile::Encode(values_));
}
