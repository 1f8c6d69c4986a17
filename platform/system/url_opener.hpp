#pragma once
// A system service: opens a URL with whatever the system uses for it (the browser for a web or
// store page, the mail program for a mailto address). Provided to the engine as
// engine.Service<UrlOpener>(); main thread only.
#include <string>

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Hands the URL to the system; false (and a logged warning) when it cannot be opened.
    virtual bool Open(const std::string& url) = 0;
    /// Only web, store and mail addresses are opened (a file or program URL from a wrong setting is refused).
    static bool IsOpenable(const std::string& url);
};
