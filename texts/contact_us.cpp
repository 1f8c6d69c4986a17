/*
 * Builds the feedback mail's address and hands it to the opener. Contact asks MailtoUrl for it
 * once and uses that one string for the log, the opener and the failure callback. Subject and body
 * are escaped separately, so that the "?", "&" and "=" joining them stay delimiters.
 */
#include "texts/contact_us.hpp"

#include <cstring>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/app_info.hpp"
#include "platform/system/system_info.hpp"
#include "platform/system/url_opener.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

std::string ContactUs::MyEscapeURL(const std::string& url) {
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a negative char would make c >> 4 a negative index into kHex.
    for (unsigned char c : url) {
        if (c == ' ') {
            out += '+';
        } else if (c < 0x20 || c > 0x7E || std::strchr(kReserved, c)) {
            // High half first: "[" is 0x5B and becomes "%5b".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    // A literal plus was escaped above, so every "+" left stands for a space.
    std::string result;
    for (char c : out) result += c == '+' ? std::string("%20") : std::string(1, c);
    return result;
}

std::string ContactUs::MailtoUrl() const {
    std::string subject = "Feedback [" + gameObject().engine().prefs().GetString(PrefKeys::kUserAccountNumber) + "] [" +
                          AppInfo::Version() + "] [" + SystemInfo::OperatingSystemDescription() + "] [" +
                          SystemInfo::DeviceModel() + "]";
    return "mailto:" + email + "?subject=" + MyEscapeURL(subject) + "&body=" + MyEscapeURL("Message:\r\n");
}

void ContactUs::Contact() {
    std::string url = MailtoUrl();
    Log::Info("ContactUs: open " + url);
    // A null opener counts as not opened: onOpenFailed still gets the address, but no warning is
    // logged.
    bool opened = opener && opener->Open(url);
    if (opener && !opened) Log::Warning("ContactUs: the system could not open the mail app");
    if (!opened && onOpenFailed) onOpenFailed(url);
}

}  // namespace Match3
