/*
 * Translates command-line words into an Options value with CLI11. Parser ties each option to a
 * field, so parsing fills the struct directly; ParseOptions then turns CLI11's exceptions into
 * results and works out which sub-command was given. UsageText builds the same parser over default
 * options, which keeps the help and the accepted options in step.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <string>

#ifndef MATCH3_VERSION
// Used when the build defines no version; it must be a string literal, because it is joined to its
// neighbours at compile time.
#define MATCH3_VERSION "0.0.0"
#endif

namespace App {

namespace {
const char* const kFooter = R"(
A headless script (--script) has one command a line: wait S, click PATH, type PATH TEXT,
swipe ROW COL DIR, drag FROM TO, key NAME, screenshot FILE, dump FILE, expect-text PATH TEXT,
expect-active PATH 0|1; see the README.)";

// A whole number of at least `min`, named in the message when it is not one.
CLI::Validator WholeNumber(long long min, const std::string& what) {
    // CLI11 takes an empty string from the function as acceptance and other text as the error
    // message.
    return CLI::Validator(
        [min, what](std::string& text) -> std::string {
            long long v = 0;
            std::size_t used = 0;
            try {
                v = std::stoll(text, &used);
            } catch (const std::exception&) {
                // Covers text without a leading number as well as values too large for long long;
                // zero characters used is then refused below.
                used = 0;
            }
            // Comparing with the full length rejects trailing characters: for "12x", stoll uses 2
            // of 3 characters. "-1" converts completely but fails the minimum.
            if (used == 0 || used != text.size() || v < min)
                return "needs a whole number of " + what + ", " + std::to_string(min) + " or more (got '" + text + "')";
            return {};
        },
        "");
}

// The parser, with the options bound to `o`. Built anew for each parse and for the help text.
struct Parser {
    CLI::App app{"match3: the jewel game, with its rewards account.", "match3"};
    CLI::App* prefs = nullptr;
    CLI::App* texts = nullptr;
    CLI::App* bijoy = nullptr;

    // CLI11 keeps references to the fields of `o`, so that object must stay alive and in place
    // until parsing is done.
    explicit Parser(Options& o) {
        app.set_version_flag("--version", "match3 " MATCH3_VERSION);
        app.footer(kFooter);
        app.add_option("--data-dir", o.dataDir,
                       "where the preferences and other device state live (default: $XDG_DATA_HOME/match3 or "
                       "~/.local/share/match3)");
        app.add_option("--config", o.configFile,
                       "settings file (default: the first of $XDG_CONFIG_HOME/match3/settings.json, "
                       "/etc/match3/settings.json and the installed default)");
        // A new scene's name has to be added to this list too, or the parser refuses it before
        // GameSession compares it with the registered scenes.
        app.add_option("--scene", o.scene, "first scene")
            ->check(CLI::IsMember({"Home", "Match3", "BlockPuzzle", "BubbleShooter", "FlappyBirdPink"}));
        app.add_flag("--headless", o.headless, "no window and no sound device; fixed time step of 1/60 s");
        // Zero is allowed and ends the run before its first frame. The default of -1, meaning no
        // limit, cannot be typed, since the check refuses negative numbers.
        app.add_option("--frames", o.frames, "exit in order after N frames")->check(WholeNumber(0, "frames"));
        app.add_option("--seed", o.seed, "seed of the game's random generator (repeatable headless runs)");
        auto* autoplay = app.add_flag("--autoplay", o.autoplay,
                                      "a built-in player that uses the normal input path; without --data-dir it plays in a "
                                      "throw-away data folder, and when it cannot make progress for a minute of game time "
                                      "it exits with 4");
        app.add_option("--games", o.games, "with --autoplay: exit once the K-th game-over panel has been shown")
            ->check(WholeNumber(1, "games"))
            ->needs(autoplay);
        app.add_option("--script", o.script, "headless, with input from a script (see below)");
        app.add_option("--dump-state", o.dumpState, "at exit, write the scene, board, scores, preferences and objects as JSON");
        app.add_option("--screenshot", o.screenshot, "at exit, write a PNG of the last frame");
        app.add_option("--log", o.logFile, "append the debug log to FILE instead of standard error");

        prefs = app.add_subcommand("prefs", "read and change the preferences: list | get KEY | set KEY int|float|string VALUE | delete KEY");
        // Bound to the same field as the main option, so the folder may be given before or after
        // the word prefs.
        prefs->add_option("--data-dir", o.dataDir, "the data folder whose preferences to use");
        // Words CLI11 does not recognise are kept instead of refused, and ParseOptions collects
        // them with remaining().
        prefs->allow_extras();  // the words of the command, in order (a value may look like an option: -5)
        texts = app.add_subcommand("texts", "the text table as TSV (key, text)");
        texts->add_flag("--unicode", o.unicode, "Bengali texts transcoded from Bijoy to Unicode");
        bijoy = app.add_subcommand("bijoy-to-unicode", "Bijoy text on standard input to Unicode Bengali on standard output");
        // Sub-commands inherit the footer when they are added, so it is cleared to keep the script
        // help out of theirs.
        for (CLI::App* sub : {prefs, texts, bijoy}) sub->footer("");
        // At most one sub-command is accepted; none at all means playing.
        app.require_subcommand(0, 1);
    }
};
}  // namespace

std::string UsageText() {
    Options o;
    Parser p(o);
    return p.app.help();
}

std::string VersionText() { return "match3 " MATCH3_VERSION "\n"; }

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    Parser p(o);
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        p.app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        o.help = true;
        o.helpText = p.app.help();  // a sub-command's own when it was asked about
        return o;
    } catch (const CLI::CallForAllHelp&) {
        o.help = true;
        o.helpText = p.app.help("", CLI::AppFormatMode::All);
        return o;
    } catch (const CLI::CallForVersion&) {
        o.version = true;
        return o;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return std::nullopt;
    }
    if (p.prefs->parsed()) {
        o.command = "prefs";
        o.commandArgs = p.prefs->remaining();
        // Since extras are allowed, a mistyped option would pass as a command word, so words
        // starting with two dashes are refused here. A value such as -5 has a single dash and goes
        // through.
        for (const std::string& a : o.commandArgs)
            if (a.rfind("--", 0) == 0) {
                error = "unknown option '" + a + "' for 'match3 prefs'";
                return std::nullopt;
            }
    } else if (p.texts->parsed()) {
        o.command = "texts";
    } else if (p.bijoy->parsed()) {
        o.command = "bijoy-to-unicode";
    }
    // Done after parsing, so that --script alone is enough and later code needs to test just
    // `headless`.
    if (!o.script.empty()) o.headless = true;
    return o;
}

}  // namespace App
