#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "platform/engine/engine.hpp"
#include "tests/support/input_steps.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/input.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

struct Pixels {
    SDL_Surface* s;
    Uint32 At(int x, int y) const { return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x]; }
    // Share of the pixels in a screen rectangle that pass a colour test.
    template <class Test>
    double Share(SDL_Rect r, Test test) const {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                Uint32 p = At(x, y);
                n += test(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            }
        return static_cast<double>(n) / (r.w * r.h);
    }
};

// The screen rectangle of an object (top-left origin, as in the picture).
SDL_Rect ScreenRect(Engine& engine, const GameObject& o) {
    Vec2 bl, size;
    o.WorldRect(bl, size);
    Vec2 p0 = engine.CanvasToScreen(bl), p1 = engine.CanvasToScreen(bl + size);
    int h = static_cast<int>(engine.screenSize().y);
    return {static_cast<int>(p0.x), h - static_cast<int>(p1.y), static_cast<int>(p1.x - p0.x),
            static_cast<int>(p1.y - p0.y)};
}

TEST(LoginScreen, TheFocusedFieldHasARingAndACaretAndAnEmptyFieldShowsAGreyHint) {
    PreferenceStore prefs;
    App::RuntimeConfig config;
    config.prefs = &prefs;
    prefs.SetString("MATCH3_LANGUAGE", "en");  // the grey hint is given in English only
    App::Runtime runtime(config);
    Engine& engine = runtime.engine();
    Scenes::RegisterAll(engine);
    engine.LoadScene("Match3");
    engine.Step(1.0 / 60);
    GameObject& user = *engine.Find("UsernameInput");
    GameObject& pass = *engine.Find("PasswordInput");
    // Empty the user name, then go on to the password: the hint shows and the password is focused.
    Headless::Tap(engine, Headless::ScreenCentre(user));
    for (int i = 0; i < 8; ++i) engine.input().QueueKey(EditKey::Backspace);
    engine.input().QueueKey(EditKey::Tab);
    engine.Step(1.0 / 60);

    TempDir dir;
    Pixels px{ShootScene(engine, dir.path(), "login.png")};
    ASSERT_NE(px.s, nullptr);

    auto blue = [](int r, int g, int b) { return b > 200 && r < 120 && g > 100 && g < 170; };
    auto ink = [](int r, int g, int b) { return r < 70 && g < 70 && b < 70; };
    auto grey = [](int r, int g, int b) { return r > 110 && r < 180 && std::abs(r - b) < 30 && std::abs(r - g) < 20; };
    SDL_Rect p = ScreenRect(engine, pass), u = ScreenRect(engine, user);
    // The ring: a band just outside the focused field, and none around the other one.
    EXPECT_GT(px.Share({p.x - 4, p.y + p.h / 4, 3, p.h / 2}, blue), 0.5) << "ring left of the password";
    EXPECT_LT(px.Share({u.x - 4, u.y + u.h / 4, 3, u.h / 2}, blue), 0.1) << "no ring at the user name";
    // The caret: a dark bar right of the password's eight characters, in a column of its own.
    SDL_Rect textZone{p.x + 12, p.y + p.h / 4, p.w - 24, p.h / 2};
    int lastInk = -1, caretColumns = 0;
    for (int x = textZone.x; x < textZone.x + textZone.w; ++x)
        if (px.Share({x, textZone.y, 1, textZone.h}, ink) > 0.9) {
            ++caretColumns;
            lastInk = x;
        }
    EXPECT_GE(caretColumns, 2) << "a full-height bar";
    EXPECT_GT(lastInk, textZone.x + textZone.w / 3) << "after the text";
    // The hint is grey, typed text is dark.
    SDL_Rect userText{u.x + 12, u.y + u.h / 4, u.w / 2, u.h / 2};
    EXPECT_GT(px.Share(userText, grey), 0.03) << "grey hint";
    EXPECT_LT(px.Share(userText, ink), 0.01) << "not drawn as typed text";
    EXPECT_GT(px.Share({p.x + 12, p.y + p.h / 4, p.w / 3, p.h / 2}, ink), 0.05) << "the typed password is dark";
    SDL_FreeSurface(px.s);
}

}  // namespace
