#include "platform/web/web_window.hpp"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/ui/input.hpp"

namespace {
// What the page's input element received since the last frame, in order: text, or a key.
struct Typed {
    std::string text;
    int key = -1;  // an EditKey, or -1 for text
};
std::vector<Typed> g_typed;

EM_JS(void, m3_web_keyboard, (int on), {
    if (Module.m3Keyboard) Module.m3Keyboard(!!on);
});
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void m3_web_text(const char* utf8) { g_typed.push_back({utf8, -1}); }

// 0 Backspace, 1 Return, 2 Tab, 3 Back (Escape).
extern "C" EMSCRIPTEN_KEEPALIVE void m3_web_key(int key) {
    static const EditKey keys[] = {EditKey::Backspace, EditKey::Return, EditKey::Tab, EditKey::Back};
    if (key >= 0 && key < 4) g_typed.push_back({"", static_cast<int>(keys[key])});
}

bool WebWindow::PumpEvents(Engine& engine) {
    bool open = SdlWindow::PumpEvents(engine);
    // A frame applies its typed text before its keys, so text typed after a key (a Backspace,
    // then a letter) waits for the next frame; the order the player typed in is kept.
    Input& in = engine.input();
    std::size_t taken = 0;
    bool keyQueued = false;
    for (; taken < g_typed.size(); ++taken) {
        const Typed& t = g_typed[taken];
        if (t.key < 0) {
            if (keyQueued) break;
            in.QueueText(t.text);
        } else {
            in.QueueKey(static_cast<EditKey>(t.key));
            keyQueued = true;
        }
    }
    g_typed.erase(g_typed.begin(), g_typed.begin() + static_cast<std::ptrdiff_t>(taken));
    return open;
}

void WebWindow::SetTextInput(bool on) {
    SdlWindow::SetTextInput(on);
    m3_web_keyboard(on ? 1 : 0);
}
