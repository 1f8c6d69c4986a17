/*
 * Builds the runtime, scene and clock that the advertising tests share. A test constructs a rig,
 * lays its widgets through Load, which also marks the scene's start time, and then advances with
 * RunUntil, whose argument counts from that mark. The widget makers are meant to be called from
 * inside the builder, on the canvas it receives.
 */
#include "tests/ads/ads_rig.hpp"

namespace AdsTest {

AdBehaviour Steady() {
    AdBehaviour b;
    b.fillRate = 1.0;
    b.loadLatencySeconds = 1.0;
    b.initLatencySeconds = 0.5;
    b.videoSeconds = 3.0;
    b.completionRate = 1.0;
    b.networks = {{"Admob", 1.0}};
    return b;
}

Rig::Rig(AdBehaviour behaviour, std::filesystem::path consentFile, VideoOverlay::Viewer viewer,
         PreferenceStore* prefs) {
    App::RuntimeConfig config;
    config.seed = 7;
    config.prefs = prefs;
    config.ads = std::move(behaviour);
    config.adConsentFile = std::move(consentFile);
    config.adViewer = viewer;
    runtime_ = std::make_unique<App::Runtime>(config);
}

void Rig::Load(const std::function<void(GameObject&)>& build) {
    engine().RegisterScene("Test", [build](Engine& e) {
        GameObject& canvas = e.CreateObject("Canvas");
        // Anchor and pivot at the lower-left corner make the canvas start at the origin, which the
        // position checks rely on.
        canvas.rect.anchor = {0, 0};
        canvas.rect.pivot = {0, 0};
        canvas.rect.size = e.canvasSize();
        build(canvas);
    });
    engine().LoadScene("Test");
    sceneStart_ = engine().time().time;
}

double Rig::SceneTime() const { return runtime_->engine().time().time - sceneStart_; }

// The argument is a point in scene time, not a duration; one already reached steps no frame. The
// small tolerance stops the rounding of many added 1/60 s steps from costing an extra frame. Game
// time has to advance, or the loop would not end.
void Rig::RunUntil(double seconds) {
    while (SceneTime() < seconds - 1e-9) engine().Step(1.0 / 60.0);
}

Text& MakeText(GameObject& parent, const std::string& name, const std::string& text) {
    Text& t = parent.engine().CreateObject(name, &parent).AddComponent<Text>();
    t.text = text;
    return t;
}

GameObject& MakePanel(GameObject& parent, const std::string& name, bool shown) {
    GameObject& o = parent.engine().CreateObject(name, &parent);
    o.AddComponent<Image>();
    o.SetActive(shown);
    return o;
}

Button& MakeButton(GameObject& parent, const std::string& name) {
    GameObject& o = parent.engine().CreateObject(name, &parent);
    Image& img = o.AddComponent<Image>();
    Button& b = o.AddComponent<Button>();
    b.image = &img;
    return b;
}

// A line counts once, however often it contains the text.
int CountLines(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const LogLine& l : log.lines())
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace AdsTest
