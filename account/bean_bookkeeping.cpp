/*
 * Works out what a video earns and how the local and unsent balances change with it and with a
 * credit. The functions keep no state; the credit ones convert to hundredths, calculate there and
 * convert back at the end.
 */
#include "account/bean_bookkeeping.hpp"

#include <algorithm>

#include "protocol/money.hpp"

namespace Match3::Beans {

int RewardPointFor(const std::string& advertiser, int current, const std::string& engineNetwork) {
    if (advertiser == "Admob") return 15;
    if (advertiser == "Facebook") return 10;
    if (advertiser == "Chartboost") return 9;
    if (!engineNetwork.empty() && advertiser == engineNetwork) return 9;
    for (const char* name : {"AdColony", "Heyzap", "IronSource", "AppLovin", "MoPub"})
        if (advertiser == name) return 8;
    return current;  // "Vungle" and every unlisted network
}

// A current of 20 gives 8 to 20, one of 5 gives 5 to 15.
RewardRange VideoRewardRange(int current) {
    // The table's rewards (15, 10, 9, 8) and the one a network outside it keeps.
    return {std::min(8, current), std::max(15, current)};
}

float AfterVideo(float balance, int rewardPoint) {
    float raised = balance + static_cast<float>(rewardPoint);
    return raised + -0.05f;
}

float CreditAmount(float unsent, int capPerRequest) {
    Protocol::Hundredths all = Protocol::FromBeans(unsent);
    if (capPerRequest > 0) all = std::min(all, Protocol::FromBeans(capPerRequest));
    return Protocol::ToBeansFloat(all);
}

float UnsentAfterCredit(float unsent, float credited) {
    // Unsent 45 with 30 credited leaves 4500 - 3000 = 1500 hundredths, which is 15 beans.
    return Protocol::ToBeansFloat(std::max<Protocol::Hundredths>(0, Protocol::FromBeans(unsent) - Protocol::FromBeans(credited)));
}

float LocalBalance(float serverBalance, float unsent) {
    return Protocol::ToBeansFloat(Protocol::FromBeans(serverBalance) + Protocol::FromBeans(unsent));
}

}  // namespace Match3::Beans
