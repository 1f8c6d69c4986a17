/*
 * Returns fixed identity strings; the version is the build's MATCH3_VERSION, else "0.0.0".
 */
#include "platform/system/app_info.hpp"

#ifndef MATCH3_VERSION
#define MATCH3_VERSION "0.0.0"
#endif

namespace AppInfo {
std::string Identifier() { return "org.jewelmatch.match3"; }
std::string Version() { return MATCH3_VERSION; }
}  // namespace AppInfo
