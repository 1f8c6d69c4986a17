#pragma once
// A headless runtime for the advertising and settings tests: the standard services and phases
// (App::Runtime), the desktop ads with a behaviour that never draws by chance (every load fills
// after 1 s, videos last 3 s and are watched to the end, one network), and small widget makers so
// that a test lays out just what its component needs. Tests script outcomes per request where a
// case needs another.
#include <filesystem>
#include <memory>
#include <string>

#include "app/runtime.hpp"
#include "platform/ads/desktop_ads.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/headless/headless_url_opener.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/widgets.hpp"

namespace AdsTest {

AdBehaviour Steady();

class Rig {
public:
    explicit Rig(AdBehaviour behaviour = Steady(), std::filesystem::path consentFile = {},
                 VideoOverlay::Viewer viewer = VideoOverlay::Viewer::Simulated, PreferenceStore* prefs = nullptr);
    Engine& engine() { return runtime_->engine(); }
    PreferenceStore& prefs() { return runtime_->prefs(); }
    DesktopAds& ads() { return runtime_->ads(); }
    DesktopMobileAds& sdk() { return runtime_->ads().sdk(); }
    DesktopAdMediation& facade() { return runtime_->ads().mediation(); }
    HeadlessUrlOpener& urls() { return static_cast<HeadlessUrlOpener&>(runtime_->urls()); }
    App::Runtime& runtime() { return *runtime_; }

    /// Loads a scene made by `build` under a full-canvas root "Canvas".
    void Load(const std::function<void(GameObject& canvas)>& build);
    /// Steps 1/60 s frames until `seconds` of game time have passed since the scene was loaded.
    void RunUntil(double seconds);
    double SceneTime() const;

    LogCapture log;

private:
    std::unique_ptr<App::Runtime> runtime_;
    double sceneStart_ = 0;
};

Text& MakeText(GameObject& parent, const std::string& name, const std::string& text = "");
GameObject& MakePanel(GameObject& parent, const std::string& name, bool shown = false);
/// A button with an image of its own (the image a toggle switches).
Button& MakeButton(GameObject& parent, const std::string& name);
/// How many captured lines contain `text`.
int CountLines(const LogCapture& log, const std::string& text);

}  // namespace AdsTest
