// match3-server: the rewards service (serve) and the operator's tools (admin).
#include <exception>
#include <iostream>
#include <string>

#include "platform/system/install_paths.hpp"
#include "server/admin_command.hpp"
#include "server/command_line.hpp"
#include "server/passwords.hpp"
#include "server/serve_command.hpp"
#include "server/settings.hpp"

namespace {

// Status 2 stands for a mistake in the command line or settings and adds the pointer to --help;
// with another status the message stands alone.
int Fail(const std::string& message, int status = 2) {
    std::cerr << "match3-server: " << message << "\n";
    if (status == 2) std::cerr << "Run 'match3-server --help' for the usage.\n";
    return status;
}

// --config, or the first settings file of the places an installation keeps one.
std::string SettingsFile(const Server::CommandLine& cl) {
    if (!cl.config.empty()) return cl.config;
    return InstallPaths::FindSettings("match3-server", "settings.json").string();
}

}  // namespace

int main(int argc, char** argv) {
    Server::CommandLine cl;
    // A status from parsing ends the process here with that value; without one, cl is filled and
    // start-up goes on.
    if (auto status = Server::ParseCommandLine(argc, argv, cl)) return *status;
    // libsodium has to be initialised before anything in passwords.cpp hashes, compares or draws
    // random bytes, so this comes ahead of both commands.
    if (!Server::InitCrypto()) return Fail("libsodium cannot start", 1);
    std::string config = SettingsFile(cl);
    if (config.empty()) {
        std::string places;
        for (const auto& p : InstallPaths::SettingsCandidates("match3-server", "settings.json")) places += "\n  " + p.string();
        return Fail("no settings file; give --config FILE or put one at one of:" + places);
    }
    Server::Settings settings;
    try {
        settings = Server::LoadSettings(config);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // A failure while a command runs exits with 1 and no usage hint, whereas unreadable settings
    // above go through Fail and exit with 2.
    try {
        if (cl.command == Server::CommandLine::Command::Serve) return Server::Serve(cl, settings, config);
        return Server::RunAdminCommand(cl, settings);
    } catch (const std::exception& e) {
        std::cerr << "match3-server: " << e.what() << "\n";
        return 1;
    }
}
