#include "app/headless_platform.hpp"

#include "app/runtime.hpp"
#include "app/script_player.hpp"
#include "platform/http/http_client.hpp"

namespace App {

HeadlessPlatform::HeadlessPlatform(Drive drive) : drive_(drive) {}

HeadlessPlatform::~HeadlessPlatform() = default;

bool HeadlessPlatform::Open(Runtime& runtime, const RenderHooks&, std::string&) {
    // A run without a frame limit, a bot or a script has nobody to go faster for: real time.
    bool realTime = drive_.frames < 0 && !drive_.autoplay && !drive_.script;
    backend_ = std::make_unique<HeadlessBackend>(realTime);
    HttpClient* http = &runtime.http();
    if (ScriptPlayer* player = drive_.script) {
        // After the last line the run ends, unless a frame limit says how long it lasts.
        bool untilFrames = drive_.frames >= 0;
        backend_->beforeFrame = [player, untilFrames, http](Engine& e) {
            if (http->running() > 0) http->WaitForActivity(5);
            return player->BeforeFrame(e) || (untilFrames && player->finished() && player->exitStatus() == 0);
        };
    } else if (drive_.autoplay) {
        backend_->beforeFrame = [http](Engine&) {
            if (http->running() > 0) http->WaitForActivity(5);
            return true;
        };
    }
    return true;
}

}  // namespace App
