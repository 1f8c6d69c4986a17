/*
 * Turns the command line into one action and its exit status. After parsing, help and version are
 * answered first, then the sub-commands, and what remains plays the game. A command line that
 * cannot be parsed exits with 2 and points to the help.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/game_runner.hpp"
#include "app/options.hpp"
#include "app/prefs_command.hpp"
#include "app/text_commands.hpp"

int main(int argc, char** argv) {
    // Runs before anything else, so that the start-up times logged later include the parsing.
    App::MarkProcessStart();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = App::ParseOptions(args, error);
    if (!options) {
        std::cerr << "match3: " << error << "\nRun 'match3 --help' for the options.\n";
        return 2;
    }
    if (options->help) {
        std::cout << options->helpText;
        return 0;
    }
    if (options->version) {
        std::cout << App::VersionText();
        return 0;
    }
    // Sub-commands return from here without reaching RunGame, so they open no window and start no
    // game session.
    if (options->command == "prefs") return App::RunPrefsCommand(options->dataDir, options->commandArgs, std::cout, std::cerr);
    if (options->command == "texts" || options->command == "bijoy-to-unicode") {
        if (!options->commandArgs.empty()) {
            std::cerr << "match3 " << options->command << ": unexpected argument '" << options->commandArgs[0] << "'\n";
            return 2;
        }
        return options->command == "texts" ? App::RunTextsCommand(options->unicode, std::cout)
                                           : App::RunBijoyToUnicode(std::cin, std::cout);
    }
    return App::RunGame(*options);
}
