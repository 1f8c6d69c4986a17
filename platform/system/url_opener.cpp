/*
 * Accepts a URL by its scheme prefix, in either case, and refuses it if a control byte appears
 * anywhere in the full string.
 */
#include "platform/system/url_opener.hpp"

#include <algorithm>
#include <cctype>

bool UrlOpener::IsOpenable(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bool scheme = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
    bool control = std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    return scheme && !control;
}
