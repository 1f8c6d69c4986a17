// The game in a browser page. The page owns the loop: main() opens the device's folder (IndexedDB)
// and returns; once the folder is loaded the game session is built on the heap and each animation
// frame runs one of its frames. When the page is hidden or left, the preferences are saved (each
// durable write is copied to IndexedDB as it happens). The page passes its settings file and any
// options as arguments.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_runner.hpp"
#include "app/game_state_fields.hpp"
#include "app/options.hpp"
#include "app/script_player.hpp"
#include "app/state_dump.hpp"
#include "match3/main_grid.hpp"
#include "platform/engine/engine.hpp"
#include "platform/headless/headless_input.hpp"
#include "platform/web/web_storage.hpp"

namespace {
constexpr const char* kDeviceFolder = "/data";
std::vector<std::string> g_args;
App::GameSession* g_session = nullptr;
bool g_firstFrame = true;

EM_JS(void, m3_web_report, (const char* what, const char* detail), {
    if (Module.m3Report) Module.m3Report(UTF8ToString(what), UTF8ToString(detail));
});

EM_JS(void, m3_web_watch_page, (), {
    // Hidden (a phone's app switcher, another tab) or left: save now, the page may not come back.
    const save = () => _m3_web_page_hidden();
    document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") save(); });
    window.addEventListener("pagehide", save);
});

// The settings the page ships point at the page's own origin: the service that served it. The
// template holds the rest (key pairs, device tokens, ads), and the path of the API ("/api/").
bool WriteSettings(std::string& error) {
    std::ifstream in("/config/template.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || doc.is_discarded() || !doc.contains("backend")) {
        error = "the page's settings are missing";
        return false;
    }
    std::string origin = emscripten_run_script_string("location.origin");
    for (const char* which : {"live", "development"}) {
        auto& b = doc["backend"][which];
        std::string url = b.value("baseUrl", std::string("/"));
        auto scheme = url.find("://");
        auto slash = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
        b["baseUrl"] = origin + (slash == std::string::npos ? std::string("/") : url.substr(slash));
    }
    std::ofstream out("/config/web.json", std::ios::binary);
    out << doc.dump(2);
    if (!out) error = "the page's settings cannot be written";
    return static_cast<bool>(out);
}

void Frame(void*) {
    if (g_session->Step()) {
        if (g_firstFrame) {
            g_firstFrame = false;
            m3_web_report("first-frame", "");
        }
        return;
    }
    emscripten_cancel_main_loop();
    int status = g_session->Finish();
    m3_web_report("ended", std::to_string(status).c_str());
}

void Start(void*) {
    std::string error;
    auto options = App::ParseOptions(g_args, error);
    if (!options) {
        std::cerr << "match3: " << error << "\n";
        m3_web_report("failed", error.c_str());
        return;
    }
    if (options->configFile.empty()) {
        if (!WriteSettings(error)) {
            m3_web_report("failed", error.c_str());
            return;
        }
        options->configFile = "/config/web.json";  // written just now, pointing at the page's origin
    }
    if (options->dataDir.empty()) options->dataDir = std::string(kDeviceFolder) + "/match3";
    g_session = new App::GameSession(*options);  // lives as long as the page
    int status = g_session->Open();
    if (status >= 0) {
        m3_web_report("failed", ("the game could not start (status " + std::to_string(status) + ")").c_str());
        return;
    }
    m3_web_watch_page();
    // 0: the browser's own frame rate (requestAnimationFrame); do not block, main returned long ago.
    emscripten_set_main_loop_arg(Frame, nullptr, 0, false);
}
}  // namespace

// For support and the browser tests: the page's own view of the game, as JSON.
//   "state"              the --dump-state document, now
//   "locate PATH"        {"x", "y"}: the centre of a shown object (a path, a name or a button's
//                        caption), as fractions of the canvas from its top left; {} if none
//   "jewel ROW COLUMN"   the same for a jewel of the board, with "reach": a swipe's length
extern "C" EMSCRIPTEN_KEEPALIVE const char* m3_web_query(const char* request) {
    static std::string answer;
    answer = "{}";
    if (!g_session) return answer.c_str();
    Engine& engine = g_session->engine();
    std::istringstream in(request);
    std::string what;
    in >> what;
    Vec2 screen = engine.screenSize();
    auto place = [&](Vec2 at) {
        nlohmann::ordered_json j;
        j["x"] = at.x / screen.x;
        j["y"] = 1.0f - at.y / screen.y;  // the engine counts from the bottom
        return j;
    };
    if (what == "state") {
        answer = App::DescribeState(engine, App::Match3StateFields).dump();
    } else if (what == "locate") {
        std::string path;
        std::getline(in >> std::ws, path);
        GameObject* o = App::FindByPath(engine, path);
        if (o && o->activeInHierarchy()) answer = place(Headless::ScreenCentre(*o)).dump();
    } else if (what == "jewel") {
        int row = -1, column = -1;
        in >> row >> column;
        GameObject* board = engine.Find("Board");
        auto* grid = board ? board->GetComponent<Match3::MainGrid>() : nullptr;
        GameObject* jewel = grid ? grid->JewelAt(row, column) : nullptr;
        if (jewel) {
            auto j = place(Headless::ScreenCentre(*jewel));
            j["reach"] = grid->GetCellSize() * jewel->WorldScale().x * engine.canvasScale() / screen.y;
            answer = j.dump();
        }
    }
    return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void m3_web_page_hidden() {
    if (g_session) g_session->SavePreferences();
}

int main(int argc, char** argv) {
    App::MarkProcessStart();
    g_args.assign(argv + 1, argv + argc);
    WebStorage::Open(kDeviceFolder, Start, nullptr);
    return 0;
}
