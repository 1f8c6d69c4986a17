/*
 * Describes the operating system and the device in one line each, from system files and uname(). A
 * source that cannot be read yields an empty string, and each public function joins what is left,
 * with "Unknown" when nothing is.
 */
#include "platform/system/system_info.hpp"

#include <sys/utsname.h>

#include <fstream>

namespace SystemInfo {

namespace {
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

std::string OsReleaseName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        // 12 is the length of "PRETTY_NAME="; a matching pair of quotes around the value is then
        // dropped.
        std::string v = line.substr(12);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
        return v;
    }
    return "";
}
}  // namespace

std::string OperatingSystemDescription() {
    std::string name = OsReleaseName();
    utsname u{};
    std::string kernel;
    if (uname(&u) == 0) kernel = std::string(u.sysname) + " " + u.release + " " + u.machine;
    if (name.empty()) return kernel.empty() ? "Unknown" : kernel;
    return kernel.empty() ? name : name + "; " + kernel;
}

std::string DeviceModel() {
    std::string vendor = FirstLine("/sys/class/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/class/dmi/id/product_name");
    if (product.empty()) product = FirstLine("/proc/device-tree/model");  // boards without DMI
    // Device-tree strings end in a zero byte, which getline keeps.
    if (!product.empty() && product.back() == '\0') product.pop_back();
    if (vendor.empty()) return product.empty() ? "Unknown" : product;
    // Avoids naming the vendor twice: "Acme" with "Acme Board" gives "Acme Board", while "Acme"
    // with "Board" gives "Acme Board" too.
    if (product.empty() || product.rfind(vendor, 0) == 0) return product.empty() ? vendor : product;
    return vendor + " " + product;
}

}  // namespace SystemInfo
