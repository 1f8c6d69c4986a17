#include "app/options.hpp"

#include <charconv>

namespace App {

namespace {
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string UsageText() {
    return R"(Usage:
  match3 [options]                 play (a window, or --headless)
  match3 prefs list|get KEY|set KEY int|float|string VALUE|delete KEY [--data-dir DIR]
  match3 texts [--unicode]         the text table as TSV
  match3 bijoy-to-unicode          Bijoy text on standard input to Unicode Bengali

Options:
  --data-dir DIR      where the preferences and other device state live
                      (default: $XDG_DATA_HOME/match3 or ~/.local/share/match3)
  --config FILE       settings file (default: config/development.json)
  --scene NAME        first scene: Home, Match3, BlockPuzzle, BubbleShooter, FlappyBirdPink
  --headless          no window and no sound device; fixed time step of 1/60 s
  --frames N          exit in order after N frames
  --seed N            seed of the game's random generator (repeatable headless runs)
  --autoplay          a built-in player that uses the normal input path; without
                      --data-dir it plays in a throw-away data folder, and when it
                      cannot make progress for a minute of game time it exits with 4
  --games K           with --autoplay: exit once the K-th game-over panel has been shown
  --script FILE       headless, with input from a script (wait, click, type, swipe, screenshot,
                      dump, expect-text, expect-active; see the README)
  --dump-state FILE   at exit, write the scene, board, scores, preferences and objects as JSON
  --screenshot FILE   at exit, write a PNG of the last frame
  --log FILE          append the debug log to FILE instead of standard error
  --help              this text
)";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    std::size_t i = 0;
    if (!args.empty() && (args[0] == "prefs" || args[0] == "texts" || args[0] == "bijoy-to-unicode")) {
        o.command = args[0];
        i = 1;
    }
    auto value = [&](const std::string& name, std::string& out) {
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = "option " + name + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            if (!value(a, o.dataDir)) return std::nullopt;
        } else if (!o.command.empty() && o.command != "prefs" && a == "--unicode" && o.command == "texts") {
            o.unicode = true;
        } else if (!o.command.empty()) {
            if (a.rfind("--", 0) == 0) {
                error = "unknown option '" + a + "' for 'match3 " + o.command + "'";
                return std::nullopt;
            }
            o.commandArgs.push_back(a);
        } else if (a == "--config") {
            if (!value(a, o.configFile)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(a, o.scene)) return std::nullopt;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!value(a, v)) return std::nullopt;
            if (!ParseNumber(v, o.frames) || o.frames < 0) {
                error = "--frames needs a whole number of frames, 0 or more (got '" + v + "')";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(a, v)) return std::nullopt;
            unsigned long long s = 0;
            if (!ParseNumber(v, s)) {
                error = "--seed needs a non-negative whole number (got '" + v + "')";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--games") {
            if (!value(a, v)) return std::nullopt;
            if (!ParseNumber(v, o.games) || o.games < 1) {
                error = "--games needs a whole number of games, 1 or more (got '" + v + "')";
                return std::nullopt;
            }
        } else if (a == "--script") {
            if (!value(a, o.script)) return std::nullopt;
            o.headless = true;
        } else if (a == "--dump-state") {
            if (!value(a, o.dumpState)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(a, o.screenshot)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(a, o.logFile)) return std::nullopt;
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    if (o.games > 0 && !o.autoplay) {
        error = "--games works only with --autoplay";
        return std::nullopt;
    }
    return o;
}

}  // namespace App
