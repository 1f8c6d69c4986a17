#include "scenes/earning_screens.hpp"

#include "account/api.hpp"
#include "account/bean_bookkeeping.hpp"
#include "account/bean_notice.hpp"
#include "match3/main_grid.hpp"
#include "platform/ads/ad_mediation.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/account_presenter.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/loading.hpp"
#include "texts/diamond_point.hpp"
#include "texts/heart_score.hpp"
#include "texts/screen_text.hpp"
#include "texts/taka.hpp"
#include "texts/user_menu.hpp"

namespace Scenes {

namespace {
const Color kInk = Color::Rgb(0x5A3A12);
const Color kGold = Color::Rgb(0xF7C948);

}  // namespace

EarningHud AddEarningHud(GameObject& canvas) {
    EarningHud hud;
    // Beans (a bean icon, the amount beside it) and their worth in taka on one row under the
    // scores, clear of "SCORE" and "BEST" and of the board.
    MakePanel(canvas, "BeanIcon", {-215, 266}, {36, 36}, Color::White(), "bean").raycastTarget = false;
    Text& beans = MakeLabel(canvas, "DiamondPointText", "", {-100, 266}, {190, 40}, 28, kGold);
    beans.align = TextAlign::Left;
    beans.gameObject().AddComponent<Match3::DiamondPoint>().diamondPointText = &beans;
    Text& taka = MakeLabel(canvas, "TakaScoreText", "", {115, 266}, {150, 40}, 28, kGold);
    taka.align = TextAlign::Right;
    taka.gameObject().AddComponent<Match3::Taka>().TakaScoreText = &taka;
    MakeLabel(canvas, "TakaLabel", "taka", {228, 266}, {64, 30}, 20, kGold).align = TextAlign::Left;
    // The user menu is a person icon at the top right, where the help text points. Shown when the
    // scene loads so that its UserMenu is created and decides.
    Button& userMenu = MakeButton(canvas, "UserMenuButton", "", {212, 430}, {64, 56}, Color::Rgb(0x30A46C));
    MakePanel(userMenu.gameObject(), "Icon", {}, {40, 40}, Color::White(), "person").raycastTarget = false;
    userMenu.gameObject().AddComponent<Match3::UserMenu>();
    hud.beans = &beans;
    hud.userMenu = &userMenu;
    return hud;
}

RewardPopup AddRewardPopup(GameObject& canvas) {
    RewardPopup r;
    // Close keeps a margin above the frame's lower edge.
    GameObject& popup = MakeModalPanel(canvas, "RewardPopup", {440, 460});
    GameObject& window = *popup.FindChild("Window");
    Match3::ShowTranslated(MakeLabel(window, "Title", "Choco beans!", {0, 180}, {400, 60}, 46, kInk), "reward_popup_title");
    Match3::ShowTranslated(MakeLabel(window, "Granted", "+0.05 choco beans for you now", {0, 132}, {400, 32}, 22, kInk),
                           "reward_popup_granted");
    Text& pays = MakeLabel(window, "VideoPays", "", {0, 100}, {400, 32}, 22, kInk);
    MakePanel(window, "Bean", {0, 46}, {56, 56}, Color::White(), "jewel_orange");
    Text& beans = MakeLabel(window, "DiamondPointText", "", {0, -12}, {400, 50}, 40, Color::Rgb(0x7B4A1E));
    // Follows the balance like the heads-up display's, so both show the same while it is open.
    beans.gameObject().AddComponent<Match3::DiamondPoint>().diamondPointText = &beans;
    Button& video = MakeButton(window, "WatchVideoButton", "Watch a video", {0, -92}, {300, 72}, Color::Rgb(0x30A46C));
    Button& close = MakeButton(window, "CloseButton", "Close", {0, -166}, {200, 52}, Color::Rgb(0x8E5BD6));
    Match3::ShowTranslatedCaption(video.gameObject(), "reward_popup_watch_video");
    Match3::ShowTranslatedCaption(close.gameObject(), "button_close");
    r.popup = &popup;
    r.beans = &beans;
    r.videoPays = &pays;
    r.video = &video;
    r.close = &close;
    return r;
}

GameObject& AddBusyPanel(GameObject& canvas) {
    GameObject& busy = MakeModalPanel(canvas, "BusyPanel", {260, 200});
    GameObject& window = *busy.FindChild("Window");
    Image& spinner = MakePanel(window, "Spinner", {0, 20}, {90, 90}, Color::Rgb(0x8E5BD6), "spinner");
    spinner.gameObject().AddComponent<Match3::Loading>();
    Match3::ShowTranslated(MakeLabel(window, "Text", "Please wait", {0, -60}, {240, 40}, 26, kInk), "busy_please_wait");
    return busy;
}

Match3::BeanNotice& AddBeanNotice(GameObject& canvas) {
    Image& panel = MakePanel(canvas, "BeanNotice", {0, 180}, {420, 64}, Color::Rgb(0xF7C948), "panel");
    panel.raycastTarget = false;
    Text& text = MakeLabel(panel.gameObject(), "Text", "", {}, {400, 56}, 28, kInk);
    text.bold = true;
    auto& notice = panel.gameObject().AddComponent<Match3::BeanNotice>();
    notice.text = &text;
    panel.gameObject().SetActive(false);
    return notice;
}

void AddHeartScore(GameObject& canvas) {
    GameObject* label = canvas.FindChild("HeartScoreText");
    Text* text = label ? label->GetComponent<Text>() : nullptr;
    if (!text) return;
    label->AddComponent<Match3::HeartScore>().heartScoreText = text;
}

void WireEarning(Engine& engine, const GameSettings& settings, Match3::Api& api, AccountPresenter& screens,
                 Match3::MainGrid& grid, const EarningHud& hud, const RewardPopup& reward, GameObject& busy) {
    grid.rewardPopupUI = reward.popup->ref();
    grid.diamondPointText = reward.beans;
    screens.loadingUI = busy.ref();
    screens.rewardPopupUI = reward.popup->ref();
    screens.userMenuButton = hud.userMenu;
    screens.diamondPointText = hud.beans;
    api.adMediation = engine.Service<AdMediation>();
    api.maxPointPerCredit = settings.creditCapPerRequest;
    // The unanswered credit is device state: it lives beside the preferences.
    if (!engine.prefs().file().empty())
        api.pendingCreditFile = engine.prefs().file().parent_path() / "pending_credit.json";
    // What the popup pays: the 0.05 now (its own label) and the range a video earns.
    Match3::Beans::RewardRange range = Match3::Beans::VideoRewardRange(api.rewardPoint);
    if (reward.videoPays) {
        Match3::ScreenText& pays = Match3::ShowTranslated(*reward.videoPays, "reward_popup_video_pays");
        pays.numbers = {range.fewest, range.most};
        pays.Apply();
    }
    reward.video->AddListener([&api] { api.ShowRewardedVideoAd(); });
    reward.close->AddListener([&api] { api.CloseRewardPopup(); });
}

}  // namespace Scenes
