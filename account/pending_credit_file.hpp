#pragma once
// The device-state file of the crediting: this installation's credit stream (a random id and the
// last sequence number it used) and the credit whose answer has not arrived yet, with its
// Idempotency-Key, amount and account. The next credit sends the kept one first, with the same
// key and sequence number, so a credit the server committed but whose answer was lost is never
// counted twice, however long ago it was sent. Lives in the data folder beside the preferences;
// written atomically and durably (temp file, fsync, rename, fsync of the folder) before a credit
// goes out. Without a file it keeps everything in memory only. Main thread only; the file is read
// once per object, so one object per data folder writes it.
#include <filesystem>
#include <optional>
#include <string>

namespace Match3 {

struct PendingCredit {
    std::string key;          // the Idempotency-Key the credit was sent with
    float amount = 0;         // the point it sent, exactly
    std::string username;     // the account it was sent for
    // Set once the server's success arrived: the balances to store. A file found in this state
    // at start means the game stopped between the answer and saving the balances.
    bool credited = false;
    float unsentAfter = 0;
    float localAfter = 0;
    long long sequence = 0;   // its place in the stream (0: sent before streams, key only)
};

class PendingCreditFile {
public:
    PendingCreditFile() = default;
    explicit PendingCreditFile(std::filesystem::path file) : file_(std::move(file)) {}

    /// The kept credit, or nullopt. A file that cannot be read is moved aside
    /// ("...unreadable-<time>") with a warning and counts as none (and as a new stream).
    std::optional<PendingCredit> Load();
    /// Keeps the credit (and its sequence as the stream's last); false (and a warning) when the
    /// file cannot be written.
    bool Save(const PendingCredit& credit);
    /// Lets the kept credit go; the stream and its last sequence stay.
    void Clear();
    const std::filesystem::path& file() const { return file_; }

    /// This installation's credit stream: 32 lowercase hex digits, made at the first credit.
    std::string Stream();
    /// The sequence number of a new credit: one past the last one used.
    long long NextSequence();

    /// A fresh random key (32 lowercase hex digits from the operating system's generator).
    static std::string NewKey();

private:
    struct State {
        std::string stream;
        long long lastSequence = 0;
        std::optional<PendingCredit> credit;
    };
    State Read();
    bool Write(const State& state);

    std::filesystem::path file_;
    State memory_;         // the file's state once read or written
    bool loaded_ = false;  // whether memory_ holds it
};

}  // namespace Match3
