#pragma once
// What the running system says about itself, for support mails and logs.
#include <string>

namespace SystemInfo {
/// The operating system's description: its name and version (from /etc/os-release) and the
/// kernel's release and machine ("Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64 x86_64").
std::string OperatingSystemDescription();
/// The device model as the firmware names it (vendor and product), or "Unknown" when the
/// system does not say.
std::string DeviceModel();
}  // namespace SystemInfo
