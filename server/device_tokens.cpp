#include "server/device_tokens.hpp"

#include "protocol/device_token.hpp"

namespace Server {

DeviceTokens::DeviceTokens(const Settings& settings) {
    // Tokens b and d travel nowhere (their header places carry the key pair); they are not checked.
    for (int i : {0, 2, 4, 5}) {
        const TokenRange& r = settings.tokens[static_cast<std::size_t>(i)];
        auto& set = allowed_[static_cast<std::size_t>(i)];
        set.reserve(static_cast<std::size_t>(r.max > r.min ? r.max - r.min : 0));
        for (long long n = r.min; n < r.max; ++n) set.insert(Protocol::DeviceToken(r.letter, n));
    }
}

bool DeviceTokens::Valid(int index, const std::string& header) const {
    return Protocol::LooksLikeToken(header) && allowed_[static_cast<std::size_t>(index)].count(header) > 0;
}

}  // namespace Server
