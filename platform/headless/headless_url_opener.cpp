/*
 * An address must pass IsOpenable before it is recorded; a refused one leaves opened_ unchanged
 * and returns false.
 */
#include "platform/headless/headless_url_opener.hpp"

#include "platform/engine/log.hpp"

bool HeadlessUrlOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Warning("open URL refused (only http, https and mailto addresses): " + url);
        return false;
    }
    opened_.push_back(url);
    Log::Info("open URL: " + url);
    return true;
}
