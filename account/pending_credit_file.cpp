#include "account/pending_credit_file.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/log.hpp"
#include "platform/system/durable_file.hpp"
#include "platform/system/secure_random.hpp"

namespace Match3 {

namespace {
constexpr const char* kFormat = "match3-pending-credit";

std::optional<PendingCredit> Parse(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("format", "") != kFormat) return std::nullopt;
    try {
        PendingCredit c;
        c.key = j.at("key").get<std::string>();
        c.amount = static_cast<float>(j.at("amount").get<double>());  // written from a float: exact
        c.username = j.at("username").get<std::string>();
        c.credited = j.at("credited").get<bool>();
        c.unsentAfter = static_cast<float>(j.at("unsentAfter").get<double>());
        c.localAfter = static_cast<float>(j.at("localAfter").get<double>());
        if (c.key.empty()) return std::nullopt;
        return c;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}
}  // namespace

std::string PendingCreditFile::NewKey() {
    unsigned char bytes[16];
    SecureRandom::Fill(bytes, sizeof bytes);
    static const char* hex = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes) {
        key += hex[b >> 4];
        key += hex[b & 15];
    }
    return key;
}

std::optional<PendingCredit> PendingCreditFile::Load() {
    if (file_.empty()) return memory_;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return memory_;  // none, or one the folder would not take
    std::stringstream buf;
    buf << in.rdbuf();
    in.close();
    if (auto c = Parse(buf.str())) return c;
    // Keep what is there for support; a credit that cannot be read cannot be replayed.
    std::filesystem::path aside = file_;
    aside += ".unreadable-" + DurableFile::Timestamp();
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    Log::Warning("The pending credit in " + file_.string() + " cannot be read; it was moved to " + aside.string() +
                 " and the next credit starts afresh");
    return std::nullopt;
}

bool PendingCreditFile::Save(const PendingCredit& c) {
    memory_ = c;
    if (file_.empty()) return true;
    nlohmann::ordered_json j = {{"format", kFormat},
                                {"version", 1},
                                {"key", c.key},
                                {"amount", static_cast<double>(c.amount)},
                                {"username", c.username},
                                {"credited", c.credited},
                                {"unsentAfter", static_cast<double>(c.unsentAfter)},
                                {"localAfter", static_cast<double>(c.localAfter)}};
    std::string error;
    if (DurableFile::Write(file_, j.dump(1) + "\n", error)) return true;
    Log::Warning("The pending credit could not be saved to " + file_.string() + ": " + error +
                 "; check that the data folder is writable");
    return false;
}

void PendingCreditFile::Clear() {
    memory_.reset();
    if (file_.empty()) return;
    DurableFile::Remove(file_);
}

}  // namespace Match3
