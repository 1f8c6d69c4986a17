/*
 * Turns one press of the back key into at most one action: the checks run in a fixed order and
 * each one that acts returns at once.
 */
#include "shell/back_key.hpp"

#include "platform/ads/video_overlay.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/input.hpp"

void BackKey::Update() {
    if (gameObject().engine().input().GetKeyDown(EditKey::Back)) Back();
}

void BackKey::Back() {
    if (VideoOverlay* video = gameObject().engine().Service<VideoOverlay>(); video && video->Playing()) {
        Log::Info("Back: skipping the video");
        video->Skip();
        return;
    }
    // Walks backwards because the last panel added is drawn on top.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        GameObject* p = it->panel.Get();
        if (!p || !p->activeInHierarchy()) continue;
        Log::Info("Back: closing " + p->name);
        // Copied: closing may reload the scene and destroy this component.
        auto close = it->close;
        if (close) close();
        return;
    }
    Engine& engine = gameObject().engine();
    if (engine.sceneName() == "Home") {
        // If the quit panel is also in the panels list, the next press finds it in the loop above
        // and closes it.
        if (GameObject* quit = quitPanel.Get()) {
            Log::Info("Back: asking before leaving the game");
            quit->SetActive(true);
            return;
        }
        Log::Info("Back: leaving the game");
        engine.Quit();
        return;
    }
    Log::Info("Back: going Home");
    engine.LoadScene("Home");
}
