/*
 * Fills the version label at start, or nothing without one.
 */
#include "shell/version.hpp"

#include "platform/system/app_info.hpp"

namespace Match3 {

void Version::Start() {
    if (Text* t = appVersionText.Get()) t->text = "v" + AppInfo::Version();
}

}  // namespace Match3
