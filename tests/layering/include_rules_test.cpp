// The folder rules of the layer table (docs/layout.md), checked on every #include of the source tree: a
// folder includes only from lower layers and from the pairs listed here, and the libraries of
// SDL, OpenSSL, SQLite, libpq, libsodium, Boost and Box2D are included only where they are
// wrapped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The core of platform/ (everything but its backends), which every game folder may use.
const std::vector<std::string> kPlatformCore = {"platform/*"};
// The client-service contract: the ground floor of the game's folders and of the service.
const std::string kProtocol = "protocol";
// The two are not equal: texts may include shell, but shell has no rule for texts.
const std::vector<std::string> kLayer2 = {"shell", "texts"};
// None of these four lists another in its rule, so they stay independent of each other; assets,
// scenes and app may use them all.
const std::vector<std::string> kLayer3 = {"match3", "account", "ads", "blockpuzzle"};

// Builds one rule from several lists. Duplicates are kept, which changes nothing, because a rule
// only has to contain one pattern that matches.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// What each folder may include, besides itself. "platform/*" is any folder of platform/ except
// its backends sdl/, headless/ and web/. A folder of platform/ not named here follows "platform/*".
const std::map<std::string, std::vector<std::string>>& Allowed() {
    static const std::map<std::string, std::vector<std::string>> rules = {
        {"platform/system", {}},
        {"platform/engine", {"platform/system"}},
        {"platform/prefs", {"platform/engine", "platform/system"}},
        {"platform/audio", {"platform/engine", "platform/system"}},
        {"platform/http", {"platform/engine", "platform/system"}},
        {"platform/ui", {"platform/engine", "platform/system"}},
        {"platform/*", kPlatformCore},
        {"platform/headless", kPlatformCore},
        {"platform/sdl", kPlatformCore},
        {"platform/web", Join({kPlatformCore, {"platform/sdl"}})},  // the page's window is SDL's canvas
        {"protocol", {}},
        {"shell", Join({kPlatformCore, {kProtocol}})},
        {"texts", Join({kPlatformCore, {kProtocol, "shell"}})},  // texts/ reads shell/'s preference keys
        {"match3", Join({kPlatformCore, {kProtocol}, kLayer2})},
        {"account", Join({kPlatformCore, {kProtocol}, kLayer2})},
        {"ads", Join({kPlatformCore, {kProtocol}, kLayer2})},
        {"blockpuzzle", Join({kPlatformCore, {kProtocol}, kLayer2})},
        {"assets", Join({kPlatformCore, {kProtocol}, kLayer2, kLayer3})},
        {"scenes", Join({kPlatformCore, {kProtocol}, kLayer2, kLayer3, {"assets"}})},
        {"app", Join({kPlatformCore, {kProtocol}, kLayer2, kLayer3, {"assets", "scenes", "platform/sdl", "platform/headless", "platform/web"}})},
        {"server", {kProtocol, "platform/system"}},
    };
    return rules;
}

// Libraries that only their wrapper folder includes.
struct Library {
    std::regex header;
    // Names in the form FolderOf returns, without a slash at the end.
    std::set<std::string> folders;
};
// The patterns are anchored at the start and compare upper and lower case: "SDL.h" and
// "SDL2/SDL.h" match, while "platform/sdl/sdl_window.hpp" does not and is left to the layer rules.
const std::vector<Library>& Libraries() {
    static const std::vector<Library> libs = {
        {std::regex(R"(^SDL[^/]*\.h$|^SDL2/)"), {"platform/sdl"}},
        {std::regex(R"(^openssl/)"), {"platform/http", "protocol", "server"}},
        {std::regex(R"(^sqlite3\.h$|^libpq-fe\.h$|^sodium(\.h|/))"), {"server"}},
        {std::regex(R"(^boost/)"), {"platform/http", "server"}},
        {std::regex(R"(^box2d/)"), {"platform/physics2d"}},
        {std::regex(R"(^emscripten[/.])"), {"platform/web", "app"}},
    };
    return libs;
}

// Decides both which folders are scanned and which include targets count as ours. A target such as
// "nlohmann/json.hpp" starts with no name from this set, so the layer rules pass over it.
const std::set<std::string>& TopFolders() {
    static const std::set<std::string> top = {"protocol", "platform", "shell", "texts", "match3", "account", "ads",
                                              "blockpuzzle", "assets", "scenes", "app", "server"};
    return top;
}

// "platform/ui" for platform/ui/widgets.hpp, "match3" for match3/x/y.cpp; empty outside the rules.
std::string FolderOf(const std::string& relative) {
    auto slash = relative.find('/');
    if (slash == std::string::npos) return "";
    std::string top = relative.substr(0, slash);
    if (!TopFolders().count(top)) return "";
    if (top != "platform") return top;
    // Inside platform/ the second level counts as the folder: "platform/ui/widgets.hpp" is cut at
    // its second slash to "platform/ui". A file directly in platform/ has no such folder and gives
    // an empty string.
    auto second = relative.find('/', slash + 1);
    return second == std::string::npos ? "" : relative.substr(0, second);
}

// The wildcard leaves out the three backends, so a rule that allows one has to name it, as the one
// for app does. Any other pattern must equal the folder exactly.
bool Matches(const std::string& pattern, const std::string& folder) {
    if (pattern == "platform/*")
        return folder.rfind("platform/", 0) == 0 && folder != "platform/sdl" && folder != "platform/headless" &&
               folder != "platform/web";
    return pattern == folder;
}

// The file is relative to the source root, because FolderOf reads the folder from the start of the
// path; the target is kept as written between the quotes or brackets.
struct Include {
    std::string file;
    int line;
    std::string target;
    bool angled;
};

// Reads the text line by line without preprocessing, so an include inside an #if branch counts on
// every platform, while one behind // does not match.
std::vector<Include> ScanIncludes(const fs::path& root) {
    std::vector<Include> out;
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    for (const std::string& top : TopFolders()) {
        // The directory iterator throws on a missing folder, so it is skipped here.
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".in")) continue;
            std::ifstream in(entry.path());
            std::string text;
            int n = 0;
            while (std::getline(in, text)) {
                ++n;
                std::smatch m;
                if (std::regex_search(text, m, include))
                    out.push_back({fs::relative(entry.path(), root).string(), n, m[2].str(), m[1].str() == "<"});
            }
        }
    }
    return out;
}

// Every broken rule among the includes, one readable line each.
std::vector<std::string> Violations(const std::vector<Include>& includes) {
    // Works in two passes: each include is first checked alone, against the libraries and then the
    // layers, and the folder pairs collected on the way are then searched for cycles.
    std::vector<std::string> problems;
    std::set<std::pair<std::string, std::string>> edges;
    for (const Include& inc : includes) {
        std::string from = FolderOf(inc.file);
        if (from.empty()) continue;
        std::string where = inc.file + ":" + std::to_string(inc.line) + " includes " + inc.target + ": ";
        // A library hit does not end the check of this include: the layer rule below is still
        // applied to the same target.
        for (const Library& lib : Libraries()) {
            if (std::regex_search(inc.target, lib.header) && !lib.folders.count(from)) {
                std::string owners;
                for (const auto& f : lib.folders) owners += (owners.empty() ? "" : ", ") + f + "/";
                problems.push_back(where + "only " + owners + " may include this library; reach it through there");
            }
        }
        std::string to = FolderOf(inc.target);
        if (to.empty() || to == from) continue;
        // Recorded before the rule is judged, so that two includes which are each allowed can
        // still be reported as a cycle. The set keeps one entry per pair, however many files are
        // behind it.
        edges.insert({from, to});
        auto rule = Allowed().find(from);
        if (rule == Allowed().end() && from.rfind("platform/", 0) == 0) rule = Allowed().find("platform/*");
        bool ok = false;
        if (rule != Allowed().end())
            for (const std::string& pattern : rule->second) ok = ok || Matches(pattern, to);
        if (!ok) problems.push_back(where + from + "/ may not include " + to + "/ (see the layer table in docs/layout.md)");
    }
    // Both directions of a cycle are in the set, and a < b picks one of them, so each pair is
    // reported once. Only direct cycles between two folders are found, not longer rings.
    for (const auto& [a, b] : edges)
        if (a < b && edges.count({b, a})) problems.push_back(a + "/ and " + b + "/ include each other");
    return problems;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace

TEST(IncludeRules, EveryFolderIncludesOnlyFromTheLayersBelowIt) {
    auto includes = ScanIncludes(MATCH3_SOURCE_DIR);
    // A wrong path would give an empty list and so no violations; this keeps the test from passing
    // without having read anything.
    ASSERT_GT(includes.size(), 100u) << "the source tree was not found at " << MATCH3_SOURCE_DIR;
    auto problems = Violations(includes);
    EXPECT_TRUE(problems.empty()) << JoinLines(problems);
}

// Feeds invented includes to Violations to show that it reports what it should, which the test on
// the real tree cannot show while that tree keeps the rules.
TEST(IncludeRules, CatchUpwardIncludesWrappedLibrariesAndCycles) {
    struct Case {
        Include include;
        const char* expected;  // a part of the problem reported; "" for none
    };
    const Case cases[] = {
        {{"platform/engine/engine.cpp", 1, "platform/ui/input.hpp", false}, "platform/engine/ may not include platform/ui/"},
        {{"platform/ui/widgets.cpp", 1, "platform/sdl/sdl_window.hpp", false}, "may not include platform/sdl/"},
        {{"shell/manager.cpp", 1, "account/api.hpp", false}, "shell/ may not include account/"},
        {{"match3/main_grid.cpp", 1, "scenes/ui_factory.hpp", false}, "match3/ may not include scenes/"},
        {{"shell/manager.cpp", 1, "openssl/evp.h", true}, "protocol/, server/ may include"},
        {{"match3/main_grid.cpp", 1, "SDL.h", true}, "only platform/sdl/ may include"},
        {{"server/api.cpp", 1, "account/api.hpp", false}, "server/ may not include account/"},
        {{"protocol/records.cpp", 1, "platform/engine/log.hpp", false}, "protocol/ may not include platform/engine/"},
        {{"server/api.cpp", 1, "protocol/records.hpp", false}, ""},
        {{"texts/translate.cpp", 1, "shell/pref_keys.hpp", false}, ""},
        {{"platform/ads/facade.cpp", 1, "platform/ui/widgets.hpp", false}, ""},
        {{"app/game_runner.cpp", 1, "platform/sdl/sdl_window.hpp", false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include.file + " -> " + c.include.target);
        // Each case is checked alone, so no two of them can form a cycle.
        auto problems = Violations({c.include});
        if (*c.expected == '\0') {
            EXPECT_TRUE(problems.empty()) << JoinLines(problems);
        } else {
            // Exactly one problem is expected, and it must exist before problems[0] is read.
            ASSERT_EQ(problems.size(), 1u) << JoinLines(problems);
            EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
        }
    }
    auto cycle = Violations({{"platform/x/a.cpp", 1, "platform/y/b.hpp", false}, {"platform/y/b.cpp", 1, "platform/x/a.hpp", false}});
    ASSERT_EQ(cycle.size(), 1u) << JoinLines(cycle);
    EXPECT_NE(cycle[0].find("include each other"), std::string::npos);
}
