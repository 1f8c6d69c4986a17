/*
 * Feeds the JSON parser's events to a reader that keeps only values standing directly inside the
 * top object. A key event picks the slot, the value event after it fills that slot, and a depth
 * counter keeps nested content out. The slots and kNames share one index, which Get relies on.
 */
#include "server/body_fields.hpp"

#include <nlohmann/json.hpp>

namespace Server {

namespace {

using Json = nlohmann::json;

// Keeps the top level's known fields; everything deeper only needs to be valid JSON.
class Reader : public nlohmann::json_sax<Json> {
public:
    explicit Reader(std::array<BodyFields::Field, BodyFields::kNames.size()>& fields) : fields_(fields) {}
    // Set only by an object at depth 0, so the valid JSON `[1]` still makes Parse return false.
    bool isObject = false;

    bool null() override { return Value(BodyFields::Kind::Other); }
    bool boolean(bool) override { return Value(BodyFields::Kind::Other); }
    // As a double, an integer is exact up to 2^53; larger ones may be rounded.
    bool number_integer(number_integer_t v) override { return Number(static_cast<double>(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Number(static_cast<double>(v)); }
    bool number_float(number_float_t v, const string_t&) override { return Number(v); }
    bool binary(binary_t&) override { return Value(BodyFields::Kind::Other); }
    bool string(string_t& v) override {
        if (BodyFields::Field* f = Top()) {
            // All three members are set, so nothing of an earlier value under a repeated key
            // survives.
            f->kind = BodyFields::Kind::Text;
            f->text = std::move(v);
            f->number = 0;
        }
        return true;
    }
    bool start_object(std::size_t) override {
        if (depth_ == 0) isObject = true;
        return Open();
    }
    bool start_array(std::size_t) override { return Open(); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        if (depth_ != 1) return true;
        // Cleared first, so that an unknown key's value is not stored under the key before it: in
        // {"id":"7","x":"8"} the "8" is dropped.
        current_ = nullptr;
        for (std::size_t i = 0; i < BodyFields::kNames.size(); ++i)
            if (BodyFields::kNames[i] == k) current_ = &fields_[i];
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // The field a value at this point belongs to: only values right inside the top object.
    BodyFields::Field* Top() const { return depth_ == 1 ? current_ : nullptr; }
    bool Value(BodyFields::Kind kind) {
        if (BodyFields::Field* f = Top()) *f = BodyFields::Field{kind, {}, 0};
        return true;
    }
    bool Number(double v) {
        if (BodyFields::Field* f = Top()) *f = BodyFields::Field{BodyFields::Kind::Number, {}, v};
        return true;
    }
    bool Open() {
        // Recorded before the depth rises, since Top() answers only at depth 1. In
        // {"id":{"id":"7"}} the outer id becomes Other and the inner one is ignored.
        Value(BodyFields::Kind::Other);  // an object or array as a field's value
        ++depth_;
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }

    std::array<BodyFields::Field, BodyFields::kNames.size()>& fields_;
    BodyFields::Field* current_ = nullptr;
    int depth_ = 0;
};

}  // namespace

bool BodyFields::Parse(const std::string& body) {
    fields_ = {};
    Reader reader(fields_);
    // `true` refuses text after the JSON value, `false` makes comments an error. Fields read
    // before an error stay filled, so they count only when Parse returns true.
    bool ok = Json::sax_parse(body, &reader, nlohmann::detail::input_format_t::json, true, false);
    return ok && reader.isObject;
}

const BodyFields::Field& BodyFields::Get(std::string_view name) const {
    static const Field absent;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return fields_[i];
    return absent;
}

}  // namespace Server
