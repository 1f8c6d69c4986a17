#include "match3/continue_game.hpp"
#include "platform/engine/engine.hpp"
#include "scenes/ad_screens.hpp"
#include "scenes/scene_catalog.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/back_key.hpp"
#include "shell/controller.hpp"
#include "shell/go_to_home.hpp"
#include "shell/manager.hpp"
#include "shell/version.hpp"

namespace Scenes {

BackKey& AddHomeButton(GameObject& canvas) {
    Button& home = MakeButton(canvas, "HomeButton", "Home", {-200, 430}, {120, 56}, Color::Rgb(0x8E5BD6));
    auto& goHome = home.gameObject().AddComponent<GoToHome>();
    home.AddListener([&goHome] { goHome.OnClickHomeButton(); });
    // Escape and the back key lead Home too, once the screen's panels (added by its builder) are closed.
    return canvas.engine().CreateObject("BackKey", &canvas).AddComponent<BackKey>();
}

namespace {

// "Leave the game?" with its two answers; the back key opens it on Home.
GameObject& AddQuitPanel(GameObject& canvas) {
    GameObject& panel = MakeModalPanel(canvas, "QuitPanel", {420, 260});
    GameObject& window = *panel.FindChild("Window");
    MakeLabel(window, "Text", "Leave the game?", {0, 60}, {380, 60}, 36, Color::Rgb(0x5A3A12)).bold = true;
    Button& stay = MakeButton(window, "StayButton", "Stay", {-95, -50}, {170, 64}, Color::Rgb(0x8E5BD6));
    Button& leave = MakeButton(window, "LeaveButton", "Leave", {95, -50}, {170, 64}, Color::Rgb(0xE5484D));
    stay.AddListener([p = panel.ref()] {
        if (GameObject* o = p.Get()) o->SetActive(false);
    });
    Engine& engine = canvas.engine();
    leave.AddListener([&engine] { engine.Quit(); });
    return panel;
}

}  // namespace

void BuildHome(Engine& engine, const GameSettings& settings) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    MakePanel(canvas, "Background", {0, 0}, {540, 960}, Color::Rgb(0x2A1B3D), "background");
    // A row of jewels over the title.
    float x = -150;
    for (const char* c : {"red", "orange", "yellow", "green", "blue", "purple", "pink"}) {
        MakePanel(canvas, std::string("Deco_") + c, {x, 350}, {40, 40}, Color::White(), std::string("jewel_") + c)
            .raycastTarget = false;
        x += 50;
    }
    Text& title = MakeLabel(canvas, "Title", "Jewel Match", {0, 275}, {500, 90}, 64, Color::Rgb(0xF7C948));
    title.bold = true;
    MakeLabel(canvas, "Subtitle", "Swap jewels, line up three", {0, 215}, {500, 40}, 26, Color::Rgb(0xD8CCF0));
    // The first-run defaults are written wherever the game starts; signing in happens on the
    // board's screen, so this Manager has no login panel.
    AddManager(canvas, settings);

    // The game left in progress, when the device keeps one: above "Play Jewels", which starts anew.
    Button& resume = MakeButton(canvas, "ContinueButton", "Continue", {0, 150}, {360, 72}, Color::Rgb(0xE8590C));
    resume.gameObject().FindChild("Text")->rect.anchoredPosition = {0, 9};
    Text& kept = MakeLabel(resume.gameObject(), "Score", "", {0, -20}, {340, 26}, 20, Color::Rgb(0xFFE8CC));
    auto& continueGame = resume.gameObject().AddComponent<Match3::ContinueGame>();
    continueGame.scoreText = &kept;
    resume.AddListener([&continueGame] { continueGame.OnClickContinue(); });

    auto& launcher = engine.CreateObject("Launcher", &canvas).AddComponent<MultiApps::Controller>();
    float y = 60;
    const struct {
        const char* name;
        const char* caption;
        std::uint32_t color;
    } entries[] = {{"Match3", "Play Jewels", 0x30A46C},
                   {"BlockPuzzle", "Block Puzzle", 0x3D8BFD},
                   {"BubbleShooter", "Bubble Shooter", 0x3D8BFD},
                   {"FlappyBirdPink", "Flappy Bird Pink", 0x3D8BFD}};
    for (const auto& e : entries) {
        Button& b = MakeButton(canvas, e.name, e.caption, {0, y}, {360, 88}, Color::Rgb(e.color));
        b.AddListener([&launcher] { launcher.LoadScene(); });
        y -= 112;
    }
    const AdsSceneSettings& ads = settings.ads;
    AddBonusVideo(canvas, ads, {100, -365});
    AddBannerKeeper(canvas);
    // Above the banner strip at the bottom edge.
    Text& version = MakeLabel(canvas, "VersionText", "", {0, -408}, {300, 30}, 22, Color::Rgb(0xA89CC8));
    engine.CreateObject("Version", &canvas).AddComponent<Match3::Version>().appVersionText = &version;
    // The panels come last, so that they are drawn over every button and note of the screen.
    AddSettingsScreen(canvas, ads, nullptr, {-100, -365}, nullptr, settings.supportEmail);
    GameObject& quit = AddQuitPanel(canvas);
    BackKey& back = engine.CreateObject("BackKey", &canvas).AddComponent<BackKey>();
    AddSettingsScreenToBackKey(back, canvas);
    back.quitPanel = quit.ref();
    back.Add(quit.ref(), [panel = quit.ref()] {
        if (GameObject* p = panel.Get()) p->SetActive(false);
    });
}

void BuildEmptyScene(Engine& engine) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    MakePanel(canvas, "Background", {0, 0}, {540, 960}, Color::Rgb(0x1B2A4A), "background");
    MakeLabel(canvas, "Title", engine.sceneName(), {0, 60}, {500, 70}, 48, Color::Rgb(0xF7C948));
    MakeLabel(canvas, "Soon", "Coming soon", {0, -10}, {500, 40}, 28, Color::Rgb(0xD8CCF0));
    AddHomeButton(canvas);
}

}  // namespace Scenes
