/*
 * Start prepares the facade in a fixed order, consent, then initialisation, then the first banner
 * request, and leaves a repeating timer that calls CheckBanner. Each check looks the facade up
 * again instead of keeping a pointer. With no facade at Start, no timer is scheduled.
 */
#include "ads/ads_banner.hpp"

#include "platform/ads/ad_mediation.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"

namespace Match3 {

void AdsBanner::Start() {
    Engine& engine = gameObject().engine();
    AdMediation* facade = engine.Service<AdMediation>();
    if (!facade) {
        Log::Warning("AdsBanner: no ad mediation facade is provided to the engine; no banner");
        return;
    }
    // Read before SetConsent, because the log line below still has to tell which path ran.
    bool handedOver = !facade->WasConsentSet();
    bool consent = false;
    if (handedOver) {
        // Only a stored 1 grants consent; 0 or 2 passes false.
        consent = engine.prefs().GetInt("FLAG_INTEREST_BASED_ADS") == 1;
        facade->SetConsent(consent);
    }
    facade->Init();
    facade->ShowBanner(BannerPosition::Bottom, BannerSize::Smart);
    Log::Info(handedOver ? std::string("AdsBanner: consent handed to the facade: ") + (consent ? "True" : "False")
                         : std::string("AdsBanner: the facade holds a consent already; left as it is"));
    InvokeRepeating(7.0, 7.0, [this] { CheckBanner(); });
}

void AdsBanner::CheckBanner() {
    // The flag is cleared before the call returns, so this stops only a check entered while
    // another is still running.
    if (processing) {
        Log::Info("Retry to load Banner: -BACK - NNNNNNNNNNNNNNNNNNNNNNNNNNNN");
        return;
    }
    processing = true;
    AdMediation* facade = gameObject().engine().Service<AdMediation>();
    if (facade && facade->IsBannerOnScreen()) {
        Log::Info("Retry to load Banner: BANNER ON SCREEN NNNNNNNNNNNNNNNNNNNNNNNNNNNN");
    } else {
        if (facade) facade->ShowBanner(BannerPosition::Bottom, BannerSize::Smart);
        Log::Info("Retry to load Banner: CALLED NNNNNNNNNNNNNNNNNNNNNNNNNNNN");
    }
    processing = false;
}

}  // namespace Match3
