#pragma once
// The server's settings, from the JSON settings file the game reads too.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace Server {

struct TokenRange {
    char letter;
    long long min, max;  // the number is in [min, max)
};

struct Settings {
    std::string basePath = "/api/";                              // endpoints are basePath + path
    std::vector<std::pair<std::string, std::string>> keyPairs;   // accepted (key id, key secret)
    std::array<TokenRange, 6> tokens{};                           // a..f
    long long redeemMinimum = 5000;
    double creditCapPerRequest = 1500;  // beans; a new account's first credit is about 1,266
    double creditCapPerDay = 5000;
    int lockoutFailures = 5;         // failed logins that lock an account ...
    long long lockoutSeconds = 900;  // ... for this long
};

/// Reads the file; throws std::runtime_error naming what is wrong.
Settings LoadSettings(const std::string& path);

}  // namespace Server
