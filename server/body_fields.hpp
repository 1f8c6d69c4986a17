#pragma once
// The fields of a request body that the endpoints read, taken from its JSON text in one pass
// without building a document: the whole text is still checked as JSON, and of a repeated key
// the last one counts, as with a document. A value type; not shared between threads.
#include <array>
#include <string>
#include <string_view>

namespace Server {

class BodyFields {
public:
    enum class Kind { Absent, Text, Number, Other };
    struct Field {
        Kind kind = Kind::Absent;
        std::string text;   // when Text
        double number = 0;  // when Number
    };
    /// The names read: "id", "username", "password", "point", "email", "paymentMethod",
    /// "paymentAccount", "appVersion". Other keys are checked as JSON and skipped.
    static constexpr std::array<std::string_view, 8> kNames = {"id", "username", "password", "point",
                                                               "email", "paymentMethod", "paymentAccount", "appVersion"};

    /// Reads `body`; false when it is not one JSON object (bad JSON, or another type at the top).
    bool Parse(const std::string& body);
    /// The field `name`, one of kNames (any other name reads as Absent).
    const Field& Get(std::string_view name) const;

private:
    std::array<Field, kNames.size()> fields_;
};

}  // namespace Server
