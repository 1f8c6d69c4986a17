#include "platform/engine/engine.hpp"
#include "scenes/scene_catalog.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/manager.hpp"

namespace Scenes {

void BuildMatch3(Engine& engine) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    MakePanel(canvas, "Background", {0, 0}, {540, 960}, Color::Rgb(0x1B1F3B), "");

    // Login panel: shown by the bootstrap while the player is not signed in.
    Image& login = MakePanel(canvas, "LoginPanel", {0, 0}, {480, 420}, Color::Rgb(0x2B3160));
    InputField& user = MakeInputField(login.gameObject(), "UsernameInput", {0, 90}, {400, 64}, "User name");
    InputField& pass = MakeInputField(login.gameObject(), "PasswordInput", {0, 0}, {400, 64}, "Password", true);
    login.gameObject().SetActive(false);

    GameObject& managerObject = engine.CreateObject("Manager", &canvas);
    auto& manager = managerObject.AddComponent<Match3::Manager>();
    manager.loginUI = login.gameObject().ref();
    manager.username = &user;
    manager.password = &pass;
}

}  // namespace Scenes
