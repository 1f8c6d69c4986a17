#pragma once
// The preference keys of the game, spelled exactly as stored. Flags are ints, 1 on and 0 off.
namespace Match3::PrefKeys {
// guards of the one-time blocks
inline constexpr const char* kGlobalSettingsFinished = "FLAG_GLOBAL_SETTINGS_FINISHED";
inline constexpr const char* kMatch3SettingsFinished = "FLAG_MATCH3_SETTINGS_FINISHED";
inline constexpr const char* kInitialScoringFinished = "FLAG_MATCH3_INITIAL_SCORING_FINISHED";
inline constexpr const char* kApiEssentialSettingsFinished = "FLAG_MATCH3_API_ESSENTIAL_SETTINGS_FINISHED";
// settings toggles
inline constexpr const char* kSound = "FLAG_SOUND";
inline constexpr const char* kMusic = "FLAG_MUSIC";
inline constexpr const char* kInterestBasedAds = "FLAG_INTEREST_BASED_ADS";
inline constexpr const char* kCollectChocoBean = "FLAG_COLLECT_CHOCO_BEAN";
// game state
inline constexpr const char* kDifficulty = "MATCH3_DIFFICULTY";
inline constexpr const char* kScore = "MATCH3_SCORE";
inline constexpr const char* kBestScore = "MATCH3_BEST_SCORE";
inline constexpr const char* kFreeHeartCount = "MATCH3_FREE_HEART_COUNT";
// the game in progress (board, score, difficulty) as JSON text; absent when none is kept
inline constexpr const char* kGameInProgress = "MATCH3_GAME_IN_PROGRESS";
// account and balance
inline constexpr const char* kLoggedIn = "FLAG_MATCH3_API_LOGGED_IN";
inline constexpr const char* kDiamondPoint = "MATCH3_API_DIAMOND_POINT";
inline constexpr const char* kDiamondPointSaved = "MATCH3_API_DIAMOND_POINT_SAVED";
inline constexpr const char* kServeAds = "MATCH3_API_SERVE_ADS";
inline constexpr const char* kUserId = "MATCH3_API_USER_ID";
inline constexpr const char* kUserAccountNumber = "MATCH3_API_USER_ACCOUNT_NUMBER";
inline constexpr const char* kUserUsername = "MATCH3_API_USER_USERNAME";
inline constexpr const char* kUserEmail = "MATCH3_API_USER_EMAIL";
inline constexpr const char* kUserPaymentMethod = "MATCH3_API_USER_PAYMENT_METHOD";
inline constexpr const char* kUserPaymentAccount = "MATCH3_API_USER_PAYMENT_ACCOUNT";
// device tokens
inline constexpr const char* kDeviceTokens[6] = {"MATCH3_X-Api-a", "MATCH3_X-Api-b", "MATCH3_X-Api-c",
                                                 "MATCH3_X-Api-d", "MATCH3_X-Api-e", "MATCH3_X-Api-f"};
}  // namespace Match3::PrefKeys
