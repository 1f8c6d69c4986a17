#pragma once
// Opening an address with the system: a web page in the browser, a mailto address in the mail
// app. Provided to the engine as a service (`engine.Service<UrlOpener>()`); a run without one
// opens nothing. Main thread only.
#include <string>

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Hands `url` to the system; false when it could not be handed over.
    virtual bool Open(const std::string& url) = 0;
};

/// The desktop's opener: runs xdg-open with the address as its one argument (no shell), and
/// does not wait for it.
class SystemUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
};
