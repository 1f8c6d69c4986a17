/*
 * Prepares a new installation and the login panel. Awake writes default preferences in three
 * groups, each behind its own finished flag, so later starts keep what the player has changed.
 * While nobody is signed in, it also fills the login fields with fresh random text. Start makes
 * the device tokens once, behind a fourth flag.
 */
#include "shell/manager.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/secure_random.hpp"
#include "protocol/device_token.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

namespace {
// Leaves out I, O, Z and 0.
constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXY123456789";
// The minus one drops the string's terminating zero, which must never be drawn as a symbol.
constexpr std::uint32_t kAlphabetSize = sizeof(kAlphabet) - 1;
static_assert(kAlphabetSize == 32);
}  // namespace

std::string Manager::RandomString(int length) {
    std::string s;
    // With 32 symbols each draw adds 5 bits, so the 8-symbol values used below carry 40. A length
    // of zero or less gives an empty string.
    for (int i = 0; i < length; ++i) s += kAlphabet[SecureRandom::Below(kAlphabetSize)];
    return s;
}

std::string Manager::CreateMD5(const std::string& input) { return Protocol::Md5Hex(input); }

void Manager::Start() {
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (prefs.GetInt(PrefKeys::kApiEssentialSettingsFinished) != 0) return;
    prefs.SetInt(PrefKeys::kApiEssentialSettingsFinished, 1);
    for (int i = 0; i < 6; ++i) {
        const DeviceTokenRange& t = deviceTokenRanges[static_cast<std::size_t>(i)];
        // The numbers only identify an installation; the OS generator is as good as any here.
        std::uint32_t span = t.max > t.min ? static_cast<std::uint32_t>(t.max - t.min) : 1u;
        // Below excludes its bound: with 100 and 1000 the span is 900 and the number runs from 100
        // to 999. An empty or reversed range has span 1 and yields min.
        int number = t.min + static_cast<int>(SecureRandom::Below(span));
        // The hashed text is the letter followed directly by the number, such as A537.
        prefs.SetString(PrefKeys::kDeviceTokens[i], CreateMD5(std::string(1, t.letter) + std::to_string(number)));
    }
}

void Manager::Awake() {
    using namespace PrefKeys;
    PreferenceStore& prefs = gameObject().engine().prefs();
    Log::Info("Manager: first-run bootstrap");

    if (prefs.GetInt(kGlobalSettingsFinished) == 0) {
        prefs.SetInt(kGlobalSettingsFinished, 1);
        prefs.SetInt(kSound, 1);
        prefs.SetInt(kMusic, 1);
        prefs.SetInt(kInterestBasedAds, 1);
        prefs.SetInt(kCollectChocoBean, 1);
    }
    if (prefs.GetInt(kMatch3SettingsFinished) == 0) {
        prefs.SetInt(kMatch3SettingsFinished, 1);
        prefs.SetInt(kDifficulty, 1);
    }
    if (prefs.GetInt(kInitialScoringFinished) == 0) {
        prefs.SetInt(kInitialScoringFinished, 1);
        // The starting hearts are given only when no diamond points are stored.
        if (prefs.GetFloat(kDiamondPoint) == 0.0f) prefs.SetInt(kFreeHeartCount, 10);
    }
    if (prefs.GetInt(kLoggedIn) != 0) {
        Log::Info("Manager: signed in, login panel left as it is");
        return;
    }
    Log::Info("Manager: not signed in, showing the login panel");
    if (InputField* u = username.Get()) u->SetText(RandomString(8));
    if (InputField* p = password.Get()) p->SetText(RandomString(8));
    if (GameObject* panel = loginUI.Get()) panel->SetActive(true);
}

}  // namespace Match3
