#include <string>

#include "account/api.hpp"
#include "account/password_reveal.hpp"
#include "match3/game_over_script.hpp"
#include "match3/jewel_burst.hpp"
#include "match3/jewel_property.hpp"
#include "match3/main_grid.hpp"
#include "match3/move_hint.hpp"
#include "match3/settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/account_screens.hpp"
#include "scenes/ad_screens.hpp"
#include "scenes/earning_screens.hpp"
#include "scenes/scene_catalog.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/back_key.hpp"
#include "shell/manager.hpp"
#include "shell/pref_keys.hpp"
#include "shell/ui_toggler.hpp"
#include "texts/screen_text.hpp"
#include "texts/translate.hpp"
#include "texts/ui_translation.hpp"

namespace Scenes {

namespace {

const Color kInk = Color::Rgb(0x5A3A12);
const Color kCream = Color::Rgb(0xFFF4DC);

Prefab JewelTemplate(const std::string& color) {
    return Prefab{"Jewel_" + color, [color](GameObject& o) {
                      o.tag = "jewel";
                      Image& img = o.AddComponent<Image>();
                      img.sprite = "jewel_" + color;
                      JewelProperty& p = o.AddComponent<JewelProperty>();
                      p.SetColor(color);
                      p.scoreValue = 7;
                  }};
}

std::vector<Prefab> JewelSet(std::initializer_list<const char*> colors) {
    std::vector<Prefab> set;
    for (const char* c : colors) set.push_back(JewelTemplate(c));
    return set;
}

}  // namespace

void BuildMatch3(Engine& engine, const GameSettings& gameSettings) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    MakePanel(canvas, "Background", {0, 0}, {540, 960}, Color::Rgb(0x2A1B3D), "background");

    // Heads-up display. Everything of it is built before the panels, so that a panel and its
    // shade are drawn over all of it. Top row: home, difficulty, help, and the user menu (a person
    // icon, shown once signed in); then the two scores; then the choco-bean balance.
    BackKey& back = AddHomeButton(canvas);
    Button& difficultyButton =
        MakeButton(canvas, "DifficultyButton", "Level", {-65, 430}, {130, 56}, Color::Rgb(0x8E5BD6));
    Button& helpButton = MakeButton(canvas, "HelpButton", "?", {50, 430}, {64, 56}, Color::Rgb(0x8E5BD6));
    MakeLabel(canvas, "ScoreCaption", "SCORE", {-135, 362}, {230, 34}, 26, Color::Rgb(0xF7C948));
    Text& scoreText = MakeLabel(canvas, "ScoreText", "0", {-135, 318}, {230, 52}, 44);
    MakeLabel(canvas, "BestScoreCaption", "BEST", {135, 362}, {230, 34}, 26, Color::Rgb(0xF7C948));
    Text& bestText = MakeLabel(canvas, "BestScoreText", "0", {135, 318}, {230, 52}, 44);
    EarningHud earningHud = AddEarningHud(canvas);

    // The board: a frame scales the 700-unit grid to the portrait canvas.
    MakePanel(canvas, "BoardBack", {0, -40}, {524, 524}, Color::Rgb(0x3B2A55), "board");
    GameObject& frame = engine.CreateObject("BoardFrame", &canvas);
    frame.rect.anchoredPosition = {0, -40};
    frame.rect.scale = {0.72f, 0.72f};
    GameObject& boardObject = engine.CreateObject("Board", &frame);
    boardObject.rect.size = {700, 700};
    auto& grid = boardObject.AddComponent<Match3::MainGrid>();
    grid.cellPrefab = Prefab{"Cell", [](GameObject& o) {
                                 o.tag = "cell";
                                 Image& img = o.AddComponent<Image>();
                                 img.sprite = "cell";
                                 img.color = Color::Rgb(0x4A3868);
                             }};
    grid.jewelPrefabEasy = JewelSet({"red", "orange", "yellow", "green", "blue", "purple", "white"});
    grid.jewelPrefabMedium = JewelSet({"red", "orange", "yellow", "green", "blue", "purple", "white", "pink"});
    grid.jewelPrefabHard = JewelSet({"red", "orange", "yellow", "green", "blue", "purple", "white", "pink", "teal"});
    grid.pe = Prefab{"JewelBurst", [](GameObject& o) {
                         o.rect.size = {56, 56};
                         Image& img = o.AddComponent<Image>();
                         img.sprite = "burst";
                         img.raycastTarget = false;
                         o.AddComponent<Match3::JewelBurst>();
                     }};
    grid.scoreText = &scoreText;
    grid.bestScoreText = &bestText;
    // Over the jewels, in the board's units: the ring on the jewel pressed or tapped, and the hint
    // (a ring on the jewel to move and an arrow to its partner). Neither catches a press.
    Image& selection = MakePanel(frame, "Selection", {}, {70, 70}, Color::White(), "ring");
    selection.raycastTarget = false;
    selection.gameObject().SetActive(false);
    grid.selectionUI = selection.gameObject().ref();
    GameObject& hintObject = engine.CreateObject("Hint", &frame);
    hintObject.rect.size = {70, 70};
    auto& hint = hintObject.AddComponent<Match3::MoveHint>();
    hint.ring = &MakePanel(hintObject, "Ring", {}, {70, 70}, Color::Rgb(0xF7C948), "ring");
    hint.arrow = &MakePanel(hintObject, "Arrow", {}, {44, 30}, Color::White(), "arrow");
    hint.ring->raycastTarget = false;
    hint.arrow->raycastTarget = false;
    hintObject.SetActive(false);
    grid.hintUI = hintObject.ref();

    // The rest of the display under the board (hearts, free hearts, settings), still before the
    // panels; the settings screen comes with its button.
    const AdsSceneSettings& ads = gameSettings.ads;
    SecondFreeHearts moreHearts = AddFreeHearts(canvas, ads);
    AddHeartScore(canvas);
    AddSettingsScreen(canvas, ads, earningHud.userMenu, {190, -352}, &moreHearts, gameSettings.supportEmail);
    AddBannerKeeper(canvas);

    // The no-more-matches notice stays under the game-over panel once shown.
    Image& notice = MakePanel(canvas, "NoMoreMatchesPanel", {0, -40}, {440, 120}, Color::Rgb(0xE5484D), "panel");
    MakeLabel(notice.gameObject(), "Text", "No more matches!", {}, {420, 100}, 40);
    notice.raycastTarget = false;
    notice.gameObject().SetActive(false);
    grid.noMoreMatchesUI = notice.gameObject().ref();

    GameObject& gameOver = MakeModalPanel(canvas, "GameOverPanel", {440, 460});
    GameObject& window = *gameOver.FindChild("Window");
    MakeLabel(window, "Title", "Game Over", {0, 170}, {400, 64}, 52, kInk);
    MakeLabel(window, "ScoreCaption", "Score", {0, 95}, {400, 34}, 28, kInk);
    Text& finalScore = MakeLabel(window, "GameOverScoreText", "0", {0, 50}, {400, 56}, 48, kInk);
    MakeLabel(window, "BestCaption", "Best", {0, -10}, {400, 34}, 28, kInk);
    Text& finalBest = MakeLabel(window, "GameOverBestScoreText", "0", {0, -55}, {400, 56}, 48, kInk);
    Text& newBest = MakeLabel(window, "NewBestText", "New best!", {0, -102}, {400, 40}, 32, Color::Rgb(0xD9480F));
    newBest.bold = true;
    newBest.gameObject().SetActive(false);
    grid.newBestUI = newBest.gameObject().ref();
    Button& replay = MakeButton(window, "ReplayButton", "Play again", {0, -160}, {260, 76}, Color::Rgb(0x30A46C));
    auto& over = gameOver.AddComponent<Match3::GameOverScript>();
    over.gameOverScoreText = &finalScore;
    over.gameOverBestScoreText = &finalBest;
    replay.AddListener([&over] { over.Replay(); });
    grid.gameOverUI = gameOver.ref();

    // Difficulty screen.
    GameObject& difficulty = MakeModalPanel(canvas, "DifficultyPanel", {420, 480});
    GameObject& dWindow = *difficulty.FindChild("Window");
    MakeLabel(dWindow, "Title", "Difficulty", {0, 180}, {380, 60}, 46, kInk);
    auto& settings = difficulty.AddComponent<Match3::Settings>();
    settings.sprite_checkbox = "checkbox";
    settings.sprite_checkbox_selected = "checkbox_selected";
    float y = 80;
    Ref<Button>* slots[] = {&settings.easyButton, &settings.mediumButton, &settings.hardButton};
    int i = 0;
    for (const char* name : {"Easy", "Medium", "Hard"}) {
        Button& b = MakeButton(dWindow, name, name, {0, y}, {300, 72}, Color::White());
        b.AddListener([&settings] { settings.OnClickDifficultyButtons(); });
        *slots[i++] = &b;
        y -= 90;
    }
    Button& close = MakeButton(dWindow, "CloseButton", "Close", {0, -190}, {200, 64}, Color::Rgb(0x8E5BD6));
    auto& toggler = difficultyButton.gameObject().AddComponent<Match3::UIToggler>();
    toggler.theUI = difficulty.ref();
    difficultyButton.AddListener([&toggler] { toggler.show(); });
    close.AddListener([&toggler] { toggler.hide(); });

    // Help screens, filled from the text table.
    auto& translation = canvas.AddComponent<Match3::UITranslation>();

    RewardPopup rewardPopup = AddRewardPopup(canvas);
    GameObject& help = AddHelpPanel(canvas, translation, helpButton);
    AccountScreens accountScreens = AddAccountScreens(canvas, translation);

    // Login panel: shown by the bootstrap while the player is not signed in. Each field has a
    // caption; the password the game fills in is shown in clear (the text asks the player to keep
    // it) with a control to hide it. Tab goes from field to field, Enter registers.
    GameObject& login = MakeModalPanel(canvas, "LoginPanel", {480, 640});
    GameObject& lWindow = *login.FindChild("Window");
    Text& eligible = MakeLabel(lWindow, "InfoWhoIsEligible", "", {0, 245}, {430, 116}, 19, kInk);
    Text& signup = MakeLabel(lWindow, "InfoLoginOrSignup", "", {0, 125}, {430, 110}, 18, kInk);
    translation.infoWhoIsEligible = &eligible;
    translation.infoLoginOrSignup = &signup;
    const Match3::Language language = Match3::Translate::Current(engine.prefs());
    Text& userCaption = MakeLabel(lWindow, "UsernameCaption", "User name", {0, 52}, {400, 24}, 20, kInk);
    userCaption.align = TextAlign::Left;
    Match3::ShowTranslated(userCaption, "login_caption_username");
    // The fields' hint shares their label with typed (Latin) text, so it is given in English only.
    const std::string fieldHint =
        language == Match3::Language::English ? Match3::Translate::In(language, "login_hint_min_chars") : "";
    InputField& user = MakeInputField(lWindow, "UsernameInput", {0, 6}, {400, 56}, fieldHint);
    Text& passCaption = MakeLabel(lWindow, "PasswordCaption", "Password", {0, -40}, {400, 24}, 20, kInk);
    passCaption.align = TextAlign::Left;
    Match3::ShowTranslated(passCaption, "login_caption_password");
    InputField& pass = MakeInputField(lWindow, "PasswordInput", {-42, -84}, {316, 56}, fieldHint, true);
    Button& reveal = MakeButton(lWindow, "PasswordShowButton", "Show", {163, -84}, {74, 56}, Color::Rgb(0x8E5BD6));
    auto& revealer = reveal.gameObject().AddComponent<Match3::PasswordReveal>();
    revealer.field = &pass;
    revealer.toggleLabel = reveal.gameObject().FindChild("Text")->GetComponent<Text>();
    revealer.showText = Match3::Translate::In(language, "password_show");
    revealer.hideText = Match3::Translate::In(language, "password_hide");
    revealer.toggleLabel->legacyBengali = Match3::Translate::IsBijoy(language, "password_show");
    reveal.AddListener([&revealer] { revealer.Toggle(); });
    user.nextField = pass.gameObject().ref();
    pass.nextField = user.gameObject().ref();
    Button& registerButton = MakeButton(lWindow, "RegisterButton", "Register", {-105, -175}, {190, 64}, Color::Rgb(0x30A46C));
    Button& loginButton = MakeButton(lWindow, "LoginButton", "Log in", {105, -175}, {190, 64}, Color::Rgb(0x3D8BFD));
    Button& loginClose = MakeButton(lWindow, "CloseButton", "Later", {0, -258}, {200, 56}, Color::Rgb(0x8E5BD6));
    Match3::ShowTranslatedCaption(registerButton.gameObject(), "login_button_register");
    Match3::ShowTranslatedCaption(loginButton.gameObject(), "login_button_login");
    Match3::ShowTranslatedCaption(loginClose.gameObject(), "login_button_later");

    // The busy panel lies over every screen built so far; the notice of beans earned over it.
    GameObject& busy = AddBusyPanel(canvas);
    Match3::BeanNotice& beanNotice = AddBeanNotice(canvas);
    // Messages of the account screens, over everything else.
    // At the top edge: every panel's Close button is at its bottom, and stays free.
    Image& messagePanel = MakePanel(canvas, "MessagePanel", {0, 412}, {520, 120}, kCream, "panel");
    messagePanel.raycastTarget = false;
    Text& messageText = MakeLabel(messagePanel.gameObject(), "Text", "", {}, {490, 104}, 22, Color::Black());
    messagePanel.gameObject().SetActive(false);

    GameObject& apiObject = engine.CreateObject("Api", &canvas);
    auto& api = apiObject.AddComponent<Match3::Api>();
    const Match3::BackendSettings& backend = gameSettings.backend;
    api.live = backend.useLive;
    api.apiHost = backend.live.baseUrl;
    api.apiKeyId = backend.live.keyId;
    api.apiKeySecret = backend.live.keySecret;
    api.developmentApiHost = backend.development.baseUrl;
    api.developmentApiKeyId = backend.development.keyId;
    api.developmentApiKeySecret = backend.development.keySecret;
    api.requestTimeoutSeconds = backend.timeoutSeconds;
    api.minReeemPoint = gameSettings.redeemMinimum;
    api.engineAdNetworkName = gameSettings.ads.engineAdNetworkName;
    WireEarning(engine, gameSettings, api, grid, earningHud, rewardPopup, busy);
    WireAccountScreens(engine, gameSettings, api, accountScreens, earningHud);
    api.beanNotice = &beanNotice;
    api.messageUI = messagePanel.gameObject().ref();
    api.message = &messageText;
    api.loginUI = login.ref();
    api.username = &user;
    api.password = &pass;
    registerButton.AddListener([&api] { api.Register(); });
    loginButton.AddListener([&api] { api.Login(); });
    // "Later" puts the panel off until the player asks for it from the account button.
    loginClose.AddListener([&api, &engine] {
        engine.prefs().SetInt(Match3::PrefKeys::kLoginLater, 1);
        api.HideLoginUI();
    });

    // Escape and the back key close the topmost panel; the game-over panel leaves for Home.
    back.Add(gameOver.ref(), [&engine] { engine.LoadScene("Home"); });
    back.Add(difficulty.ref(), [&toggler] { toggler.hide(); });
    back.Add(help.ref(), [&helpButton] { helpButton.gameObject().GetComponent<Match3::UIToggler>()->hide(); });
    AddAccountScreensToBackKey(back, api, accountScreens);
    back.Add(login.ref(), [&loginClose] { loginClose.Click(); });
    back.Add(rewardPopup.popup->ref(), [close = rewardPopup.close] { close->Click(); });
    AddSettingsScreenToBackKey(back, canvas);

    AddManager(canvas, gameSettings);
    auto& manager = *canvas.FindChild("Manager")->GetComponent<Match3::Manager>();
    manager.loginUI = login.ref();
    manager.username = &user;
    manager.password = &pass;
    // Enter in either field: the offered account is registered; a name and a password the player
    // typed are a returning player's, and log in.
    for (InputField* f : {&user, &pass})
        f->onSubmit.push_back([&manager, &registerButton, &loginButton](const std::string&) {
            (manager.PlayerTypedAccount() ? loginButton : registerButton).Click();
        });
    WireSignInAndOut(engine, api, manager, accountScreens, earningHud, back);

}

}  // namespace Scenes
