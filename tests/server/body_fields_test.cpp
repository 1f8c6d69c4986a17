// The request reader takes the same fields from a body as a full JSON document would, and
// refuses the same bodies.
#include "server/body_fields.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using Server::BodyFields;

// What a document makes of the field: the reference the reader must agree with.
BodyFields::Field FromDocument(const Json& doc, std::string_view name) {
    auto it = doc.find(std::string(name));
    if (it == doc.end()) return {};
    if (it->is_string()) return {BodyFields::Kind::Text, it->get<std::string>(), 0};
    if (it->is_number()) return {BodyFields::Kind::Number, {}, it->get<double>()};
    return {BodyFields::Kind::Other, {}, 0};
}

}  // namespace

TEST(BodyFields, ReadsWhatADocumentReadsAndRefusesWhatItRefuses) {
    const std::vector<std::string> bodies = {
        R"({"id":"abc","username":"PLAYER001","point":0.05})",
        R"({"point":5000,"email":"","paymentMethod":"bkash","paymentAccount":"01712345678","appVersion":"1.0.0"})",
        R"({"point":18446744073709551615,"id":"x"})",                 // beyond int64
        R"({"point":-3,"username":null,"id":true})",                   // other types
        R"({"point":"5","id":["a"],"username":{"id":"inner"}})",       // nested: only the top level counts
        R"({"id":"first","id":"second","point":1,"point":{"x":2}})",   // the last of a repeated key
        R"({"id":"\u00e9\n\"q\"\\","username":"\ud83d\ude00"})",       // escapes and a surrogate pair
        R"({"a":{"b":[1,2,{"id":"deep"}]},"id":"top"})",
        R"(  {"id" : "spaced" }  )",
        R"({})",
        R"({"point":1e999})",                                          // out of range: infinite
        R"([{"id":"x"}])",                                             // not an object
        R"("id")",
        R"(42)",
        R"()",
        R"({"id":"x",})",                                              // trailing comma
        R"({"id":"x"} {"id":"y"})",                                    // two documents
        R"({"id":"x"}garbage)",
        "{\"id\":\"\xff\"}",                                           // not UTF-8
        R"({"id":"x")",                                                // cut short
        R"({"id":'x'})",
        R"({"id":"x" /* comment */})",
        std::string(300, '[') + std::string(300, ']'),
    };
    for (const std::string& body : bodies) {
        Json doc = Json::parse(body, nullptr, false);
        bool documentOk = !doc.is_discarded() && doc.is_object();
        BodyFields fields;
        ASSERT_EQ(fields.Parse(body), documentOk) << body;
        if (!documentOk) continue;
        for (std::string_view name : BodyFields::kNames) {
            BodyFields::Field want = FromDocument(doc, name), got = fields.Get(name);
            EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(want.kind)) << body << " field " << name;
            EXPECT_EQ(got.text, want.text) << body << " field " << name;
            if (want.kind == BodyFields::Kind::Number) {
                EXPECT_EQ(got.number, want.number) << body << " field " << name;
            }
        }
    }
}
