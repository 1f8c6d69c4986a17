#pragma once
// Opening a URL on the desktop through SDL (the system's browser or mail program).
#include "platform/system/url_opener.hpp"

class SdlUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
};
