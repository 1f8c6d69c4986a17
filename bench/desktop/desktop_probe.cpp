// Measures a desktop program the way a player meets it, on an X display (Xvfb in the benches):
// the time from exec to the first pixel it draws on the screen, its peak RSS once it has drawn
// (after a settling time), and how often its threads wake while it sits idle. Any program can be
// measured the same way, so other games serve as baselines side by side.
//
// Usage: desktop_probe [--settle S] [--idle S] -- PROGRAM ARGS...
// Prints one line: "first-pixel-ms X peak-rss-kib Y wakeups-per-s Z threads N".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A copy of the root window's pixels; equal copies mean nothing was drawn.
std::vector<char> Grab(Display* d, Window root, int w, int h) {
    XImage* img = XGetImage(d, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img) return {};
    std::vector<char> copy(img->data, img->data + static_cast<std::size_t>(img->bytes_per_line) * static_cast<std::size_t>(h));
    XDestroyImage(img);
    return copy;
}

long StatusField(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return -1;
}

// Context switches of every thread of the process so far: each is a wake-up (or a preemption).
long long Switches(pid_t pid, int* threads) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    long long sum = 0;
    int count = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(dir + "/" + e->d_name + "/status");
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    sum += std::atoll(line.c_str() + line.find(':') + 1);
            ++count;
        }
        closedir(d);
    }
    if (threads) *threads = count;
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    double settle = 1.0, idle = 5.0;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--settle" && i + 1 < argc) settle = std::atof(argv[++i]);
        else if (a == "--idle" && i + 1 < argc) idle = std::atof(argv[++i]);
        else if (a == "--") { ++i; break; }
        else break;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: desktop_probe [--settle S] [--idle S] -- PROGRAM ARGS...\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "desktop_probe: no X display (set DISPLAY, e.g. under Xvfb)\n");
        return 2;
    }
    Window root = DefaultRootWindow(d);
    int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
    std::vector<char> before = Grab(d, root, w, h);

    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[i], argv + i);
        std::perror("exec");
        _exit(127);
    }
    double firstMs = -1;
    while (std::chrono::duration<double>(Clock::now() - start).count() < 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "desktop_probe: the program ended before it drew\n");
            return 1;
        }
        if (Grab(d, root, w, h) != before) {
            firstMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    long hwm = StatusField(pid, "VmHWM:");
    int threads = 0;
    long long s0 = Switches(pid, nullptr);
    Clock::time_point t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idle));
    long long s1 = Switches(pid, &threads);
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    long hwmAfter = StatusField(pid, "VmHWM:");
    kill(pid, SIGTERM);
    int status = 0;
    for (int k = 0; k < 100 && waitpid(pid, &status, WNOHANG) != pid; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    std::printf("first-pixel-ms %.1f peak-rss-kib %ld peak-rss-after-idle-kib %ld wakeups-per-s %.1f threads %d\n", firstMs, hwm,
                hwmAfter, static_cast<double>(s1 - s0) / secs, threads);
    XCloseDisplay(d);
    return firstMs < 0 ? 1 : 0;
}
