// The settings file is checked whole at start: a field that cannot work is refused by name.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "account/backend_settings.hpp"

namespace {

// Parses the development settings anew on every call, so a test can spoil its copy without
// touching the next one. MATCH3_SOURCE_DIR must be defined by the build as the source root. If the
// file cannot be opened, parse throws on the empty input and the calling test fails.
nlohmann::json Development() {
    std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
    return nlohmann::json::parse(in);
}

TEST(BackendSettings, TheDevelopmentFileReadsAndAMissingSwitchMeansProduction) {
    auto doc = Development();
    auto s = Match3::BackendSettings::FromJson(doc);
    EXPECT_FALSE(s.useLive) << "the development file asks for the development server";
    EXPECT_EQ(s.tokens[0].letter, 'Q');
    // The file holds false, so only a default of true for the absent key can turn the result
    // around.
    doc["backend"].erase("useLive");
    EXPECT_TRUE(Match3::BackendSettings::FromJson(doc).useLive);
}

TEST(BackendSettings, EachBadFieldIsRefusedByName) {
    // The text in named has to appear somewhere in the exception's message; it need not be the
    // whole message.
    struct Case {
        std::function<void(nlohmann::json&)> spoil;
        const char* named;
    };
    // Limits are tried from both sides where there are two: a letter of no or two characters, a
    // timeout of 0 or -3 and one of 1e9.
    const Case cases[] = {
        {[](auto& d) { d["deviceTokens"]["c"]["letter"] = ""; }, "deviceTokens.c.letter"},
        {[](auto& d) { d["deviceTokens"]["c"]["letter"] = "QQ"; }, "deviceTokens.c.letter"},
        {[](auto& d) { d["deviceTokens"]["a"]["min"] = 900; d["deviceTokens"]["a"]["max"] = 200; }, "deviceTokens.a.min"},
        {[](auto& d) { d["deviceTokens"]["b"]["min"] = 500; }, "overlap the range of deviceTokens.a"},
        {[](auto& d) { d["deviceTokens"]["f"]["max"] = 100000000; }, "deviceTokens.f.min and max"},
        {[](auto& d) { d["deviceTokens"]["f"]["max"] = 1.5; }, "deviceTokens.f.max"},
        {[](auto& d) { d["deviceTokens"].erase("e"); }, "deviceTokens.e is missing"},
        {[](auto& d) { d["backend"]["timeoutSeconds"] = 0; }, "backend.timeoutSeconds"},
        {[](auto& d) { d["backend"]["timeoutSeconds"] = -3; }, "backend.timeoutSeconds"},
        {[](auto& d) { d["backend"]["timeoutSeconds"] = 1e9; }, "backend.timeoutSeconds"},
        {[](auto& d) { d["backend"]["useLive"] = "yes"; }, "backend.useLive"},
        {[](auto& d) { d["backend"]["live"]["baseUrl"] = "ftp://x/"; }, "backend.live.baseUrl"},
        {[](auto& d) { d["backend"]["development"]["baseUrl"] = "http://127.0.0.1:8765/api"; }, "backend.development.baseUrl"},
        {[](auto& d) { d["backend"]["development"]["keySecret"] = ""; }, "backend.development.keySecret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        auto doc = Development();
        c.spoil(doc);
        // Only std::runtime_error counts as a refusal. The JSON library's own exceptions do not
        // derive from it, so a raw type error escapes and fails the test.
        try {
            Match3::BackendSettings::FromJson(doc);
            // This failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

}  // namespace
