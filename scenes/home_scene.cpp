#include "platform/engine/engine.hpp"
#include "scenes/scene_catalog.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/manager.hpp"

namespace Scenes {

void BuildHome(Engine& engine) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    MakePanel(canvas, "Background", {0, 0}, {540, 960}, Color::Rgb(0x1B1F3B), "");
    MakeLabel(canvas, "Title", "Jewel Match", {0, 320}, {500, 80}, 56);
    // The first-run defaults are written wherever the game starts; signing in happens on the
    // board's screen, so this Manager has no login panel.
    engine.CreateObject("Manager", &canvas).AddComponent<Match3::Manager>();
    float y = 120;
    for (const char* name : {"Match3", "BlockPuzzle", "BubbleShooter", "FlappyBirdPink"}) {
        Button& b = MakeButton(canvas, name, name, {0, y}, {360, 84});
        std::string scene = name;
        Engine* e = &engine;
        b.AddListener([e, scene] { e->LoadScene(scene); });
        y -= 110;
    }
}

void BuildEmptyScene(Engine& engine) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    MakePanel(canvas, "Background", {0, 0}, {540, 960}, Color::Rgb(0x1B1F3B), "");
    Button& home = MakeButton(canvas, "HomeButton", "Home", {-190, 430}, {140, 64});
    Engine* e = &engine;
    home.AddListener([e] { e->LoadScene("Home"); });
}

}  // namespace Scenes
