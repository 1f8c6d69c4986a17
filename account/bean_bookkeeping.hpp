#pragma once
// The arithmetic of the two choco-bean balances (local and unsent), kept apart from the Api
// component so that the crediting rule can be checked over long runs without a scene.
// The balances are single-precision floats, as stored; what a video adds follows the stored
// floats' own sum, and everything a credit moves is counted in whole hundredths, as the service
// counts it, so that no sum drifts.
#include <string>

namespace Match3::Beans {

/// The reward of one completed video served by `advertiser` (compared exactly, case included);
/// a name the table does not list keeps `current`. `engineNetwork` is the name the engine maker's
/// own ad network reports (empty: there is none).
int RewardPointFor(const std::string& advertiser, int current, const std::string& engineNetwork = "");

/// The fewest and the most beans one completed video can earn while the reward stands at
/// `current` (a network the table does not list keeps it): what the reward popup promises.
struct RewardRange {
    int fewest;
    int most;
};
RewardRange VideoRewardRange(int current);

/// A balance after a completed video: (balance + rewardPoint) + (-0.05), in single precision, so
/// that with the popup's 0.05 the video earns exactly rewardPoint.
float AfterVideo(float balance, int rewardPoint);

/// What one credit sends: the whole unsent balance, or the per-request cap when it is more
/// (cap <= 0: no cap). The rest stays unsent and travels with the next credit.
float CreditAmount(float unsent, int capPerRequest);

/// The unsent balance once `credited` is on the server: what was earned meanwhile stays, never
/// below 0 (in hundredths).
float UnsentAfterCredit(float unsent, float credited);

/// The local balance to show: the service's balance and what is still unsent (in hundredths).
float LocalBalance(float serverBalance, float unsent);

}  // namespace Match3::Beans
