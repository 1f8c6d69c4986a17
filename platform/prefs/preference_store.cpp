#include "platform/prefs/preference_store.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/log.hpp"
#include "platform/system/durable_file.hpp"

namespace {
constexpr const char* kFormat = "match3-preferences";
}  // namespace

PreferenceStore::PreferenceStore() : lastSave_(std::chrono::steady_clock::now()) {}

PreferenceStore::PreferenceStore(std::filesystem::path file)
    : file_(std::move(file)), lastSave_(std::chrono::steady_clock::now()) {
    Load();
}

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
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    dirty_ = true;
}
void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

namespace {
// One stored entry ({"int": 3}, {"float": 0.5}, {"string": "x"}); false when it cannot be read.
bool ReadEntry(const nlohmann::json& entry, PreferenceStore::Value& out) {
    if (!entry.is_object() || entry.size() != 1) return false;
    // Plain iterators: in the web build (clang 14, -O3) a structured binding to the temporary of
    // items().begin() read freed memory.
    auto first = entry.begin();
    const std::string& kind = first.key();
    const nlohmann::json& v = first.value();
    if (kind == "int" && v.is_number_integer()) {
        auto i = v.get<long long>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
    } else if (kind == "float" && v.is_number()) {
        out = static_cast<float>(v.get<double>());
    } else if (kind == "float" && v.is_string()) {  // nan / inf, which JSON cannot hold
        out = std::strtof(v.get<std::string>().c_str(), nullptr);
    } else if (kind == "string" && v.is_string()) {
        out = v.get<std::string>();
    } else {
        return false;
    }
    return true;
}
}  // namespace

void PreferenceStore::Load() {
    std::error_code ec;
    if (file_.empty() || !std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        SetAside("cannot be opened: " + std::string(std::strerror(errno)), "the game starts with defaults");
        return;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    auto doc = nlohmann::json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || doc.value("format", "") != kFormat || !doc.contains("values") ||
        !doc["values"].is_object()) {
        SetAside(doc.is_discarded() ? "could not be read (not JSON)" : "could not be read (not a preference file)",
                 "the game starts with defaults");
        return;
    }
    // Every entry that reads is kept: one bad entry must not cost the others (the account id among
    // them is the device's only credential).
    std::string dropped;
    for (auto& [key, entry] : doc["values"].items()) {
        Value v;
        if (ReadEntry(entry, v))
            values_[key] = std::move(v);
        else
            dropped += (dropped.empty() ? "" : ", ") + key;
    }
    if (dropped.empty()) return;
    SetAside("has entries that could not be read (" + dropped + ")",
             values_.empty() ? "the game starts with defaults" : "the other entries are kept");
    dirty_ = true;  // the next save writes the readable entries back
}

void PreferenceStore::SetAside(const std::string& problem, const std::string& outcome) {
    std::error_code ec;
    setAside_ = file_;
    setAside_ += ".unreadable-" + DurableFile::Timestamp();
    for (int n = 1; std::filesystem::exists(setAside_, ec); ++n) {
        setAside_ = file_;
        setAside_ += ".unreadable-" + DurableFile::Timestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file_, setAside_, ec);
    Log::Warning("The preference file " + file_.string() + " " + problem + "; it was kept as " + setAside_.string() +
                 " and " + outcome);
}

bool PreferenceStore::Save() {
    lastSave_ = std::chrono::steady_clock::now();
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [key, v] : values_) {
        if (const int* i = std::get_if<int>(&v)) {
            values[key] = {{"int", *i}};
        } else if (const float* f = std::get_if<float>(&v)) {
            if (std::isfinite(*f))
                values[key] = {{"float", static_cast<double>(*f)}};  // a float is exact as a double
            else
                values[key] = {{"float", std::isnan(*f) ? "nan" : (*f > 0 ? "inf" : "-inf")}};
        } else {
            values[key] = {{"string", std::get<std::string>(v)}};
        }
    }
    nlohmann::ordered_json doc = {{"format", kFormat}, {"version", 1}, {"values", values}};
    std::string error;
    if (DurableFile::Write(file_, doc.dump(1) + "\n", error)) {
        dirty_ = false;
        return true;
    }
    Log::Warning("The preferences could not be saved to " + file_.string() + ": " + error +
                 "; check that the data folder is writable");
    return false;
}

void PreferenceStore::FlushIfDue(std::chrono::milliseconds interval) {
    if (!dirty_ || file_.empty()) return;
    if (std::chrono::steady_clock::now() - lastSave_ < interval) return;
    Save();
}
