/*
 * Keeps at most one credit, together with a stream name and the last sequence number used, in a
 * JSON file that survives a restart. Read loads the file once into memory_; the methods that
 * change something take a copy of that state, alter it and hand it to Write, which sets memory and
 * then the file. Save and Clear begin and end the life of a credit, while stream and number
 * outlast it.
 */
#include "account/pending_credit_file.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/log.hpp"
#include "platform/system/durable_file.hpp"
#include "platform/system/secure_random.hpp"
#include "protocol/device_token.hpp"

namespace Match3 {

namespace {
constexpr const char* kFormat = "match3-pending-credit";

// A missing or mistyped field throws, and Parse turns that into false. Only sequence may be
// absent; it becomes 0, which CreditBook::NextCredit replaces with a real number.
std::optional<PendingCredit> ParseCredit(const nlohmann::json& j) {
    PendingCredit c;
    c.key = j.at("key").get<std::string>();
    c.amount = static_cast<float>(j.at("amount").get<double>());  // written from a float: exact
    c.username = j.at("username").get<std::string>();
    c.credited = j.at("credited").get<bool>();
    c.unsentAfter = static_cast<float>(j.at("unsentAfter").get<double>());
    c.localAfter = static_cast<float>(j.at("localAfter").get<double>());
    c.sequence = j.value("sequence", 0LL);
    if (c.key.empty() || c.sequence < 0) return std::nullopt;
    return c;
}

// Version 1 held only the credit, at the top level; version 2 adds the stream around it.
bool Parse(const std::string& text, std::string& stream, long long& lastSequence, std::optional<PendingCredit>& credit) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("format", "") != kFormat) return false;
    try {
        // A version 1 file leaves the stream empty and lastSequence untouched; Save or Stream then
        // makes up a name.
        if (j.value("version", 1) < 2) {
            credit = ParseCredit(j);
            return credit.has_value();
        }
        stream = j.at("stream").get<std::string>();
        lastSequence = j.at("lastSequence").get<long long>();
        if (!Protocol::LooksLikeToken(stream) || lastSequence < 0) return false;
        if (j.contains("credit") && !j["credit"].is_null()) {
            credit = ParseCredit(j["credit"]);
            if (!credit) return false;
        }
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}
}  // namespace

std::string PendingCreditFile::NewKey() {
    unsigned char bytes[16];
    SecureRandom::Fill(bytes, sizeof bytes);
    static const char* hex = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes) {
        // High half first: byte 0xA7 becomes "a7", so 16 bytes make 32 digits.
        key += hex[b >> 4];
        key += hex[b & 15];
    }
    return key;
}

PendingCreditFile::State PendingCreditFile::Read() {
    // Only this object writes the file: it is read once, and what is written is kept in memory.
    if (file_.empty() || loaded_) return memory_;
    loaded_ = true;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return memory_;  // none yet, or one the folder would not take
    std::stringstream buf;
    buf << in.rdbuf();
    // Windows refuses to rename a file that is still open this way, so it is closed before the
    // move below.
    in.close();
    State s;
    // Parse may fill part of s before it fails, so memory_ takes s only on success.
    if (Parse(buf.str(), s.stream, s.lastSequence, s.credit)) {
        memory_ = s;
        return memory_;
    }
    // Keep what is there for support; a credit that cannot be read cannot be replayed. A new
    // stream starts: its sequence numbers are new to the server, whatever the old one had used.
    std::filesystem::path aside = file_;
    aside += ".unreadable-" + DurableFile::Timestamp();
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    Log::Warning("The pending credit in " + file_.string() + " cannot be read; it was moved to " + aside.string() +
                 " and the next credit starts afresh");
    memory_ = State{};
    return memory_;
}

bool PendingCreditFile::Write(const State& s) {
    // Memory is set first, so after a failed save the new state still holds for the rest of the
    // run; the false result tells the caller that the file lacks it.
    memory_ = s;
    loaded_ = true;
    if (file_.empty()) return true;
    nlohmann::ordered_json j = {{"format", kFormat}, {"version", 2}, {"stream", s.stream}, {"lastSequence", s.lastSequence}};
    if (s.credit) {
        const PendingCredit& c = *s.credit;
        j["credit"] = {{"key", c.key},
                       {"amount", static_cast<double>(c.amount)},
                       {"username", c.username},
                       {"sequence", c.sequence},
                       {"credited", c.credited},
                       {"unsentAfter", static_cast<double>(c.unsentAfter)},
                       {"localAfter", static_cast<double>(c.localAfter)}};
    }
    std::string error;
    if (DurableFile::Write(file_, j.dump(1) + "\n", error)) return true;
    Log::Warning("The pending credit could not be saved to " + file_.string() + ": " + error +
                 "; check that the data folder is writable");
    return false;
}

std::optional<PendingCredit> PendingCreditFile::Load() { return Read().credit; }

std::string PendingCreditFile::Stream() {
    State s = Read();
    if (s.stream.empty()) {
        s.stream = NewKey();
        // Stored at once, so that the same name comes back after a restart.
        Write(s);
    }
    return s.stream;
}

// Reserves nothing: two calls with no Save between them return the same number.
long long PendingCreditFile::NextSequence() { return Read().lastSequence + 1; }

bool PendingCreditFile::Save(const PendingCredit& c) {
    State s = Read();
    if (s.stream.empty()) s.stream = NewKey();
    // The number only rises: with 4 stored, saving credit 5 makes it 5, and saving credit 5 again
    // as credited leaves it there.
    if (c.sequence > s.lastSequence) s.lastSequence = c.sequence;
    s.credit = c;
    return Write(s);
}

// Only the credit goes; lastSequence stays, so the next credit of the stream gets a higher number.
void PendingCreditFile::Clear() {
    State s = Read();
    if (!s.credit) return;
    s.credit.reset();
    Write(s);
}

}  // namespace Match3
