#pragma once
// The device-state file that keeps a credit whose answer has not arrived: its Idempotency-Key,
// the amount and whose it is. The next credit sends the same key and amount first, so a credit
// the server committed but whose answer was lost is replayed by the server, never counted twice.
// Lives in the data folder beside the preferences; written atomically and durably (temp file,
// fsync, rename, fsync of the folder). Without a file it keeps the credit in memory only.
// Main thread only.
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
};

class PendingCreditFile {
public:
    PendingCreditFile() = default;
    explicit PendingCreditFile(std::filesystem::path file) : file_(std::move(file)) {}

    /// The kept credit, or nullopt. A file that cannot be read is moved aside
    /// ("...unreadable-<time>") with a warning and counts as none.
    std::optional<PendingCredit> Load();
    /// Keeps the credit; false (and a warning) when the file cannot be written.
    bool Save(const PendingCredit& credit);
    void Clear();
    const std::filesystem::path& file() const { return file_; }

    /// A fresh random key (32 lowercase hex digits from the operating system's generator).
    static std::string NewKey();

private:
    std::filesystem::path file_;
    std::optional<PendingCredit> memory_;
};

}  // namespace Match3
