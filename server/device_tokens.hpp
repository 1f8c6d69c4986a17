#pragma once
// Checks the device-token headers: each must be the 32-digit lowercase MD5 of its letter and a
// number in its range. The digests of all allowed numbers are computed once at start-up.
#include <array>
#include <string>
#include <unordered_set>

#include "protocol/device_token.hpp"
#include "server/settings.hpp"

namespace Server {

using Protocol::Md5Hex;

class DeviceTokens {
public:
    explicit DeviceTokens(const Settings& settings);
    /// index 0..5 for tokens a..f.
    bool Valid(int index, const std::string& header) const;

private:
    std::array<std::unordered_set<std::string>, 6> allowed_;
};

}  // namespace Server
