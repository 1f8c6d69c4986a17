#include <string>

#include "account/api.hpp"
#include "account/bean_notice.hpp"
#include "account/password_reveal.hpp"
#include "match3/game_over_script.hpp"
#include "match3/jewel_burst.hpp"
#include "match3/jewel_property.hpp"
#include "match3/main_grid.hpp"
#include "match3/move_hint.hpp"
#include "match3/settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/account_presenter.hpp"
#include "scenes/account_screens.hpp"
#include "scenes/ad_screens.hpp"
#include "scenes/earning_screens.hpp"
#include "scenes/help_panel.hpp"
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

// The top of the display, built before every panel so that a panel and its shade are drawn over
// it: home, difficulty, help and the user menu (a person icon, shown once signed in); then the
// two scores; then the choco-bean balance.
struct TopBar {
    BackKey* back;
    Button* difficulty;
    Button* help;
    Text* score;
    Text* best;
    EarningHud earning;
};

TopBar AddTopBar(GameObject& canvas) {
    TopBar top;
    top.back = &AddHomeButton(canvas);
    top.difficulty = &MakeButton(canvas, "DifficultyButton", "Level", {-65, 430}, {130, 56}, Color::Rgb(0x8E5BD6));
    top.help = &MakeButton(canvas, "HelpButton", "?", {50, 430}, {64, 56}, Color::Rgb(0x8E5BD6));
    MakeLabel(canvas, "ScoreCaption", "SCORE", {-135, 362}, {230, 34}, 26, Color::Rgb(0xF7C948));
    top.score = &MakeLabel(canvas, "ScoreText", "0", {-135, 318}, {230, 52}, 44);
    MakeLabel(canvas, "BestScoreCaption", "BEST", {135, 362}, {230, 34}, 26, Color::Rgb(0xF7C948));
    top.best = &MakeLabel(canvas, "BestScoreText", "0", {135, 318}, {230, 52}, 44);
    top.earning = AddEarningHud(canvas);
    return top;
}

// Over the jewels, in the board's units: the ring on the jewel pressed or tapped, and the hint
// (a ring on the jewel to move and an arrow to its partner). Neither catches a press.
void AddBoardMarks(Engine& engine, GameObject& frame, Match3::MainGrid& grid) {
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
}

// The board: a frame scales the 700-unit grid to the portrait canvas.
Match3::MainGrid& AddBoard(Engine& engine, GameObject& canvas, const TopBar& top) {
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
    grid.scoreText = top.score;
    grid.bestScoreText = top.best;
    AddBoardMarks(engine, frame, grid);
    return grid;
}

// The rest of the display under the board (hearts, free hearts, settings), still before the
// panels; the settings screen comes with its button.
void AddBottomBar(GameObject& canvas, const GameSettings& gameSettings, const TopBar& top) {
    const AdsSceneSettings& ads = gameSettings.ads;
    SecondFreeHearts moreHearts = AddFreeHearts(canvas, ads);
    AddHeartScore(canvas);
    AddSettingsScreen(canvas, ads, top.earning.userMenu, {190, -352}, &moreHearts, gameSettings.supportEmail);
    AddBannerKeeper(canvas);
}

// The no-more-matches notice stays under the game-over panel once shown.
void AddNoMoreMatchesNotice(GameObject& canvas, Match3::MainGrid& grid) {
    Image& notice = MakePanel(canvas, "NoMoreMatchesPanel", {0, -40}, {440, 120}, Color::Rgb(0xE5484D), "panel");
    MakeLabel(notice.gameObject(), "Text", "No more matches!", {}, {420, 100}, 40);
    notice.raycastTarget = false;
    notice.gameObject().SetActive(false);
    grid.noMoreMatchesUI = notice.gameObject().ref();
}

GameObject& AddGameOverPanel(GameObject& canvas, Match3::MainGrid& grid) {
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
    return gameOver;
}

// The difficulty screen, opened by `opener`; closed through the returned toggler.
Match3::UIToggler& AddDifficultyPanel(GameObject& canvas, Button& opener) {
    GameObject& difficulty = MakeModalPanel(canvas, "DifficultyPanel", {420, 480});
    GameObject& window = *difficulty.FindChild("Window");
    MakeLabel(window, "Title", "Difficulty", {0, 180}, {380, 60}, 46, kInk);
    auto& settings = difficulty.AddComponent<Match3::Settings>();
    settings.sprite_checkbox = "checkbox";
    settings.sprite_checkbox_selected = "checkbox_selected";
    float y = 80;
    Ref<Button>* slots[] = {&settings.easyButton, &settings.mediumButton, &settings.hardButton};
    int i = 0;
    for (const char* name : {"Easy", "Medium", "Hard"}) {
        Button& b = MakeButton(window, name, name, {0, y}, {300, 72}, Color::White());
        b.AddListener([&settings] { settings.OnClickDifficultyButtons(); });
        *slots[i++] = &b;
        y -= 90;
    }
    Button& close = MakeButton(window, "CloseButton", "Close", {0, -190}, {200, 64}, Color::Rgb(0x8E5BD6));
    auto& toggler = opener.gameObject().AddComponent<Match3::UIToggler>();
    toggler.theUI = difficulty.ref();
    opener.AddListener([&toggler] { toggler.show(); });
    close.AddListener([&toggler] { toggler.hide(); });
    return toggler;
}

struct LoginPanel {
    GameObject* panel;
    InputField* user;
    InputField* pass;
    Button* registerButton;
    Button* loginButton;
    Button* later;
};

// The password field's control that shows or hides what it holds.
void AddPasswordReveal(GameObject& window, InputField& pass, Match3::Language language) {
    Button& reveal = MakeButton(window, "PasswordShowButton", "Show", {163, -84}, {74, 56}, Color::Rgb(0x8E5BD6));
    auto& revealer = reveal.gameObject().AddComponent<Match3::PasswordReveal>();
    revealer.field = &pass;
    revealer.toggleLabel = reveal.gameObject().FindChild("Text")->GetComponent<Text>();
    revealer.showText = Match3::Translate::In(language, "password_show");
    revealer.hideText = Match3::Translate::In(language, "password_hide");
    revealer.toggleLabel->legacyBengali = Match3::Translate::IsBijoy(language, "password_show");
    reveal.AddListener([&revealer] { revealer.Toggle(); });
}

// The login panel: shown by the bootstrap while the player is not signed in. Each field has a
// caption; the password the game fills in is shown in clear (the text asks the player to keep
// it) with a control to hide it. Tab goes from field to field.
LoginPanel AddLoginPanel(Engine& engine, GameObject& canvas, Match3::UITranslation& translation) {
    LoginPanel l;
    l.panel = &MakeModalPanel(canvas, "LoginPanel", {480, 640});
    GameObject& window = *l.panel->FindChild("Window");
    translation.infoWhoIsEligible = &MakeLabel(window, "InfoWhoIsEligible", "", {0, 245}, {430, 116}, 19, kInk);
    translation.infoLoginOrSignup = &MakeLabel(window, "InfoLoginOrSignup", "", {0, 125}, {430, 110}, 18, kInk);
    const Match3::Language language = Match3::Translate::Current(engine.prefs());
    Text& userCaption = MakeLabel(window, "UsernameCaption", "User name", {0, 52}, {400, 24}, 20, kInk);
    userCaption.align = TextAlign::Left;
    Match3::ShowTranslated(userCaption, "login_caption_username");
    // The fields' hint shares their label with typed (Latin) text, so it is given in English only.
    const std::string fieldHint =
        language == Match3::Language::English ? Match3::Translate::In(language, "login_hint_min_chars") : "";
    l.user = &MakeInputField(window, "UsernameInput", {0, 6}, {400, 56}, fieldHint);
    Text& passCaption = MakeLabel(window, "PasswordCaption", "Password", {0, -40}, {400, 24}, 20, kInk);
    passCaption.align = TextAlign::Left;
    Match3::ShowTranslated(passCaption, "login_caption_password");
    l.pass = &MakeInputField(window, "PasswordInput", {-42, -84}, {316, 56}, fieldHint, true);
    AddPasswordReveal(window, *l.pass, language);
    l.user->nextField = l.pass->gameObject().ref();
    l.pass->nextField = l.user->gameObject().ref();
    l.registerButton = &MakeButton(window, "RegisterButton", "Register", {-105, -175}, {190, 64}, Color::Rgb(0x30A46C));
    l.loginButton = &MakeButton(window, "LoginButton", "Log in", {105, -175}, {190, 64}, Color::Rgb(0x3D8BFD));
    l.later = &MakeButton(window, "CloseButton", "Later", {0, -258}, {200, 56}, Color::Rgb(0x8E5BD6));
    Match3::ShowTranslatedCaption(l.registerButton->gameObject(), "login_button_register");
    Match3::ShowTranslatedCaption(l.loginButton->gameObject(), "login_button_login");
    Match3::ShowTranslatedCaption(l.later->gameObject(), "login_button_later");
    return l;
}

// What lies over every screen built before it: the busy panel, the notice of beans earned over
// it, and the account screens' messages over everything else.
struct Overlays {
    GameObject* busy;
    Match3::BeanNotice* beanNotice;
    GameObject* message;
    Text* messageText;
};

Overlays AddOverlays(GameObject& canvas) {
    Overlays o;
    o.busy = &AddBusyPanel(canvas);
    o.beanNotice = &AddBeanNotice(canvas);
    // At the top edge: every panel's Close button is at its bottom, and stays free.
    Image& messagePanel = MakePanel(canvas, "MessagePanel", {0, 412}, {520, 120}, kCream, "panel");
    messagePanel.raycastTarget = false;
    o.messageText = &MakeLabel(messagePanel.gameObject(), "Text", "", {}, {490, 104}, 22, Color::Black());
    messagePanel.gameObject().SetActive(false);
    o.message = &messagePanel.gameObject();
    return o;
}

// The Api with the service's settings, and its screens' presenter on the same object.
Match3::Api& AddApi(Engine& engine, GameObject& canvas, const GameSettings& gameSettings) {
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
    apiObject.AddComponent<AccountPresenter>();
    return api;
}

// The login panel and the overlays on the presenter; the login panel's buttons to the Api.
void WireLogin(Engine& engine, Match3::Api& api, AccountPresenter& presenter, const LoginPanel& login,
               const Overlays& overlays) {
    presenter.beanNotice = overlays.beanNotice;
    presenter.messageUI = overlays.message->ref();
    presenter.message = overlays.messageText;
    presenter.loginUI = login.panel->ref();
    presenter.username = login.user;
    presenter.password = login.pass;
    login.registerButton->AddListener([&api] { api.Register(); });
    login.loginButton->AddListener([&api] { api.Login(); });
    // "Later" puts the panel off until the player asks for it from the account button.
    login.later->AddListener([&api, &engine] {
        engine.prefs().SetInt(Match3::PrefKeys::kLoginLater, 1);
        api.HideLoginUI();
    });
}

// The bootstrap with the login panel; Enter in either field: the offered account is registered,
// a name and a password the player typed are a returning player's, and log in.
Match3::Manager& AddBoardManager(GameObject& canvas, const GameSettings& gameSettings, const LoginPanel& login) {
    AddManager(canvas, gameSettings);
    auto& manager = *canvas.FindChild("Manager")->GetComponent<Match3::Manager>();
    manager.loginUI = login.panel->ref();
    manager.username = login.user;
    manager.password = login.pass;
    for (InputField* f : {login.user, login.pass})
        f->onSubmit.push_back([&manager, registerButton = login.registerButton, loginButton = login.loginButton](
                                  const std::string&) { (manager.PlayerTypedAccount() ? loginButton : registerButton)->Click(); });
    return manager;
}

}  // namespace

void BuildMatch3(Engine& engine, const GameSettings& gameSettings) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    MakePanel(canvas, "Background", {0, 0}, {540, 960}, Color::Rgb(0x2A1B3D), "background");

    // The display first, then the panels over it, in drawing order (later is on top).
    TopBar top = AddTopBar(canvas);
    Match3::MainGrid& grid = AddBoard(engine, canvas, top);
    AddBottomBar(canvas, gameSettings, top);
    AddNoMoreMatchesNotice(canvas, grid);
    GameObject& gameOver = AddGameOverPanel(canvas, grid);
    Match3::UIToggler& difficulty = AddDifficultyPanel(canvas, *top.difficulty);
    // Help and account screens, filled from the text table.
    auto& translation = canvas.AddComponent<Match3::UITranslation>();
    RewardPopup rewardPopup = AddRewardPopup(canvas);
    GameObject& help = AddHelpPanel(canvas, translation, *top.help);
    AccountScreens accountScreens = AddAccountScreens(canvas, translation);
    LoginPanel login = AddLoginPanel(engine, canvas, translation);
    Overlays overlays = AddOverlays(canvas);

    // The account flow and its screens; the rewarded videos go through the Api.
    Match3::Api& api = AddApi(engine, canvas, gameSettings);
    auto& presenter = *api.gameObject().GetComponent<AccountPresenter>();
    WireEarning(engine, gameSettings, api, presenter, grid, top.earning, rewardPopup, *overlays.busy);
    WireAccountScreens(engine, gameSettings, api, presenter, accountScreens, top.earning);
    WireLogin(engine, api, presenter, login, overlays);

    // Escape and the back key close the topmost panel; the game-over panel leaves for Home.
    BackKey& back = *top.back;
    back.Add(gameOver.ref(), [&engine] { engine.LoadScene("Home"); });
    back.Add(difficulty.theUI, [&difficulty] { difficulty.hide(); });
    back.Add(help.ref(), [help = top.help] { help->gameObject().GetComponent<Match3::UIToggler>()->hide(); });
    AddAccountScreensToBackKey(back, api, accountScreens);
    back.Add(login.panel->ref(), [later = login.later] { later->Click(); });
    back.Add(rewardPopup.popup->ref(), [close = rewardPopup.close] { close->Click(); });
    AddSettingsScreenToBackKey(back, canvas);

    Match3::Manager& manager = AddBoardManager(canvas, gameSettings, login);
    WireSignInAndOut(engine, api, manager, accountScreens, top.earning, back);
}

}  // namespace Scenes
