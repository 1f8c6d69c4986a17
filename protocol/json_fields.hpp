#pragma once
// Reading one field of an answer with its type checked. A missing or null key leaves the field as
// it was; a key of another type, or a number that does not fit the field (1e20 for an int, a
// fraction for a count, a value past the float range), makes the whole record unreadable, so that
// nothing is stored wrapped or rounded. Works on nlohmann::json and nlohmann::ordered_json.
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

namespace Protocol::JsonField {

template <class Json>
bool Text(const Json& j, const char* key, std::string& out) {
    if (!j.contains(key) || j[key].is_null()) return true;
    if (!j[key].is_string()) return false;
    out = j[key].template get<std::string>();
    return true;
}

template <class Json>
bool Number(const Json& j, const char* key, float& out) {
    if (!j.contains(key) || j[key].is_null()) return true;
    if (!j[key].is_number()) return false;
    double d = j[key].template get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
    out = static_cast<float>(d);
    return true;
}

template <class Json>
bool Number(const Json& j, const char* key, int& out) {
    if (!j.contains(key) || j[key].is_null()) return true;
    const Json& v = j[key];
    if (v.is_number_unsigned()) {
        if (v.template get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) return false;
        out = static_cast<int>(v.template get<unsigned long long>());
        return true;
    }
    if (v.is_number_integer()) {
        long long i = v.template get<long long>();
        if (i < INT_MIN || i > INT_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (!v.is_number_float()) return false;
    double d = v.template get<double>();
    if (!(d >= INT_MIN && d <= INT_MAX) || d != std::floor(d)) return false;
    out = static_cast<int>(d);
    return true;
}

}  // namespace Protocol::JsonField
