// The advertising and settings screens through the real program: a logged-in board run's ad
// lines, the autoplay bot's free-hearts videos, and the settings screen driven by a script.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// A file that cannot be opened gives an empty string, so the caller's search or JSON parse is what
// fails.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". The searched text must not be
// empty, since the position would then never move on.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// Stores the logged-in flag through the program's own prefs command. It takes effect only for runs
// that are given the same data directory, so this has to come before the run under test.
void LogIn(const TempDir& dir) {
    auto r = RunProgram(Match3Binary(), {"prefs", "set", "FLAG_MATCH3_API_LOGGED_IN", "int", "1", "--data-dir",
                                         (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.output;
}

TEST(AdsAcceptance, ALoggedInBoardRunOfSixteenSecondsWritesTheAdLines) {
    TempDir dir;
    LogIn(dir);
    // 960 frames at 60 per second make the 16 s, enough for the banner checks at 7 s and 14 s;
    // hence at least two retry lines below.
    auto r = RunProgram(Match3Binary(), {"--headless", "--scene", "Match3", "--frames", "960", "--seed", "3",
                                         "--data-dir", (dir / "data").string(), "--log", (dir / "log.txt").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    std::string log = Slurp(dir / "log.txt");
    EXPECT_NE(log.find("Manager on Top - AdMobCon"), std::string::npos);
    // The live rewarded unit id of the settings file.
    auto settings = nlohmann::json::parse(Slurp(std::filesystem::path(MATCH3_SOURCE_DIR) / "config/development.json"));
    // Taken from the settings file at run time, so the test follows the id when the configuration
    // changes.
    std::string unit = settings["ads"]["liveRewardedUnitId"];
    EXPECT_NE(log.find("adUnitId: " + unit + ", Type: R, ENV: LIVE"), std::string::npos) << log;
    EXPECT_GE(Count(log, "Retry to load Banner:"), 2);
}

TEST(AdsAcceptance, AutoplayWatchesTheFreeHeartsVideoToTheEndOncePerGame) {
    TempDir dir;
    LogIn(dir);
    std::string dump = (dir / "dump.json").string();
    auto r = RunProgram(Match3Binary(), {"--headless", "--scene", "Match3", "--autoplay", "--games", "2", "--seed", "5",
                                         "--data-dir", (dir / "data").string(), "--dump-state", dump,
                                         "--log", (dir / "log.txt").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    int watched = Count(r.output, ": watched to the end");
    // A press ends in one of two log lines, opened or refused, so their sum counts presses whether
    // or not an ad was ready.
    int pressed = Count(Slurp(dir / "log.txt"), "HandleRewardedAdOpening event received") +
                  Count(Slurp(dir / "log.txt"), "HandleRewardedAdFailedToShow event received");
    EXPECT_EQ(pressed, 2) << "one press per game";
    // Not necessarily 2, because a press may come before an ad has loaded and be refused.
    EXPECT_GE(watched, 1) << r.output;
    auto state = nlohmann::json::parse(Slurp(dump));
    // A new installation starts with 10 hearts; each completed showing adds 10.
    EXPECT_EQ(state["prefs"]["MATCH3_FREE_HEART_COUNT"], 10 + 10 * watched);
}

TEST(AdsAcceptance, AScriptFlipsTheFourTogglesAndTheUserMenuButtonFollowsChocoBeans) {
    // There is no LogIn here, so the login panel is up and the script has to close it before it
    // can reach the settings button.
    TempDir dir;
    std::string dump = (dir / "dump.json").string();
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely written before the program reads it.
    std::ofstream(dir / "script.txt") << R"(wait 0.5
click Canvas/LoginPanel/Window/CloseButton
expect-active UserMenuButton 1
click SettingsButton
expect-active GlobalPanel 1
click Canvas/GlobalPanel/Window/SoundButton
click Canvas/GlobalPanel/Window/MusicButton
click Canvas/GlobalPanel/Window/CollectChocoBeanButton
click Canvas/GlobalPanel/Window/InterestBasedAdsButton
wait 0.2
expect-active UserMenuButton 0
click Canvas/GlobalPanel/Window/RateButton
click Canvas/GlobalPanel/Window/CloseButton
expect-active GlobalPanel 0
dump )" << dump << "\n";
    auto r = RunProgram(Match3Binary(), {"--script", (dir / "script.txt").string(), "--scene", "Match3", "--seed", "7",
                                         "--data-dir", (dir / "data").string(), "--log", (dir / "log.txt").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    auto state = nlohmann::json::parse(Slurp(dump));
    // Each toggle is pressed once and has to end at 0, so all four must have started switched on.
    for (const char* flag : {"FLAG_SOUND", "FLAG_MUSIC", "FLAG_COLLECT_CHOCO_BEAN", "FLAG_INTEREST_BASED_ADS"})
        EXPECT_EQ(state["prefs"][flag], 0) << flag;
    // Without this flag a dump that lacks the button's entry would pass, since the loop would
    // check nothing.
    bool found = false;
    for (const auto& entry : state["ui"])
        if (entry["path"] == "Canvas/UserMenuButton") {
            found = true;
            EXPECT_EQ(entry["active"], false);
        }
    EXPECT_TRUE(found);
    // Pressing the rate button leaves no trace in the dumped state; the logged request to open the
    // store page is the evidence.
    std::string log = Slurp(dir / "log.txt");
    EXPECT_NE(log.find("open URL: https://play.google.com/store/apps/details?id=org.jewelmatch.match3"), std::string::npos);
    // The interest-based-ads toggle withdrew the consent the banner handed over, and the facade kept it.
    auto consent = nlohmann::json::parse(Slurp(dir / "data" / "ad_mediation.json"));
    // A withdrawn consent is kept as a value of 0 that still counts as set. On the next run the
    // facade therefore reports a consent already held, and the banner component does not hand the
    // flag over again.
    EXPECT_EQ(consent["values"]["CONSENT"]["int"], 0);
    EXPECT_EQ(consent["values"]["CONSENT_SET"]["int"], 1);
}

}  // namespace
