#pragma once
// Match3::ContactUs: the contact button's feedback mail. Contact opens the system's mail app on
// a mailto address to `email`, with the subject "Feedback [account number] [version] [system]
// [device model]" and the body "Message:\r\n", both escaped by MyEscapeURL.
#include <functional>
#include <string>

#include "platform/engine/component.hpp"

class UrlOpener;

namespace Match3 {

class ContactUs : public Component {
public:
    std::string email = "support@jewelmatch.example";  // the support address; the scene sets it from the settings
    UrlOpener* opener = nullptr;  // scene: the system's opener; nullptr: the address is only logged
    /// Called when the mail app could not be opened (or there is no opener), with the address.
    std::function<void(const std::string& url)> onOpenFailed;

    /// Opens the feedback mail (button handler).
    void Contact();
    /// The mailto address Contact opens.
    std::string MailtoUrl() const;
    /// UTF-8 bytes escaped for a mailto field: a space becomes "%20", a byte outside 0x20..0x7E
    /// and each of @&;:<>=?"'/\!#%+$,{}|^[]` becomes "%" and two lower-case hex digits; every
    /// other byte stays.
    static std::string MyEscapeURL(const std::string& url);
};

}  // namespace Match3
