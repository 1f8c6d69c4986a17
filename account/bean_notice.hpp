#pragma once
// Match3::BeanNotice: a short notice over the board of beans just earned ("+15 choco beans" after
// a video, the welcome gift of a new account). Show replaces what is shown and starts its time
// again; the notice hides itself after it. The component lives on the notice's own object, which
// is hidden while no notice is shown. Main thread only.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/routine.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class BeanNotice : public Component {
public:
    Ref<Text> text;
    double seconds = 3.0;
    std::string videoRewardFormat = "+INT_NUMBER choco beans";
    std::string welcomeGiftFormat = "Welcome gift: INT_NUMBER choco beans";

    /// Shows `format` with INT_NUMBER replaced by `beans`.
    void Show(const std::string& format, long long beans);
    const std::string& shownText() const;

private:
    Routine HideLater(int token);
    int token_ = 0;  // the notice shown last; an older one's timer leaves it alone
};

}  // namespace Match3
