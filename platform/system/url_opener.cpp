#include "platform/system/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace {
// xdg-open hands the address over and ends at once; the openers started earlier are reaped here
// without waiting, so that the game's loop never blocks on one. Only our own children are asked.
void ReapFinished(std::vector<pid_t>& children) {
    std::erase_if(children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
}  // namespace

bool SystemUrlOpener::Open(const std::string& url) {
    static std::vector<pid_t> children;
    ReapFinished(children);
    // Only addresses with a scheme, so that the text can never be read as an option or a file.
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || url[0] == '-') return false;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    children.push_back(pid);
    return true;
}
