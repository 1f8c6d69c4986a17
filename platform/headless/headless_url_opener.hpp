#pragma once
// Opening a URL without a desktop: the address is written to the debug log ("open URL: ...") and
// kept for tests.
#include <string>
#include <vector>

#include "platform/system/url_opener.hpp"

class HeadlessUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};
