#include "platform/web/web_window.hpp"

#include <emscripten/emscripten.h>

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
    Input& in = engine.input();
    for (const Typed& t : g_typed) {
        if (t.key < 0) in.QueueText(t.text);
        else in.QueueKey(static_cast<EditKey>(t.key));
    }
    g_typed.clear();
    return open;
}

void WebWindow::SetTextInput(bool on) {
    SdlWindow::SetTextInput(on);
    m3_web_keyboard(on ? 1 : 0);
}
