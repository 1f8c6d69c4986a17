/*
 * Fills the count into the text, shows the object and hides it after a delay; each Show takes a
 * new token, so a timer started with token 1 does nothing once token_ is 2.
 */
#include "account/bean_notice.hpp"

#include "platform/engine/engine.hpp"

namespace Match3 {

void BeanNotice::Show(const std::string& format, long long beans) {
    std::string shown = format;
    if (auto at = shown.find("INT_NUMBER"); at != std::string::npos) shown.replace(at, 10, std::to_string(beans));
    if (Text* t = text.Get()) t->text = shown;
    gameObject().SetActive(true);
    StartRoutine(HideLater(++token_));
}

const std::string& BeanNotice::shownText() const {
    static const std::string none;
    const Text* t = text.Get();
    return t ? t->text : none;
}

Routine BeanNotice::HideLater(int token) {
    co_await Wait(seconds);
    if (token == token_) gameObject().SetActive(false);
}

}  // namespace Match3
