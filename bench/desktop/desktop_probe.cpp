// Measures a desktop program the way a player meets it, on an X display (Xvfb in the benches):
// the time from exec to the first pixel it changes on the screen, its peak RSS once it has drawn
// (after a settling time), and how often its threads wake while it sits idle. Any program can be
// measured the same way, so other games serve as baselines side by side.
//
// The first pixel is found through the X damage extension: the server reports where the screen
// was drawn, and only those rectangles are read back and compared with the screen before the
// start. Reading back the whole screen in a loop instead keeps the server busy some 6.5 ms a copy
// (1280x1024), which delays the measured program's own requests and the detection alike.
//
// Usage: desktop_probe [--settle S] [--idle S] -- PROGRAM ARGS...
// Prints one line: "first-pixel-ms X peak-rss-kib Y wakeups-per-s Z threads N".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// A copy of a rectangle of the root window's pixels, row after row.
std::vector<char> Grab(Display* d, Window root, int x, int y, int w, int h) {
    XImage* img = XGetImage(d, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img) return {};
    std::vector<char> copy;
    const int rowBytes = w * img->bits_per_pixel / 8;
    for (int row = 0; row < h; ++row)
        copy.insert(copy.end(), img->data + row * img->bytes_per_line, img->data + row * img->bytes_per_line + rowBytes);
    XDestroyImage(img);
    return copy;
}

// Whether the rectangle differs from the same rectangle of `before` (the whole screen).
bool Changed(Display* d, Window root, const std::vector<char>& before, int screenW, int screenH, int bytesPerPixel,
             XRectangle r) {
    // Only the part on the screen is compared.
    if (r.x < 0 || r.y < 0 || r.x >= screenW || r.y >= screenH) return true;
    r.width = static_cast<unsigned short>(std::min<int>(r.width, screenW - r.x));
    r.height = static_cast<unsigned short>(std::min<int>(r.height, screenH - r.y));
    std::vector<char> now = Grab(d, root, r.x, r.y, r.width, r.height);
    const std::size_t rowBytes = static_cast<std::size_t>(r.width) * static_cast<std::size_t>(bytesPerPixel);
    if (now.size() != rowBytes * r.height) return true;  // could not be read: count it as drawn
    for (int row = 0; row < r.height; ++row) {
        const char* was = before.data() + (static_cast<std::size_t>(r.y + row) * static_cast<std::size_t>(screenW) + r.x) * static_cast<std::size_t>(bytesPerPixel);
        if (std::memcmp(was, now.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes) != 0) return true;
    }
    return false;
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
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        std::fprintf(stderr, "desktop_probe: the X server has no damage extension\n");
        return 2;
    }
    Window root = DefaultRootWindow(d);
    int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
    std::vector<char> before = Grab(d, root, 0, 0, w, h);
    const int bytesPerPixel = h > 0 ? static_cast<int>(before.size() / (static_cast<std::size_t>(w) * static_cast<std::size_t>(h))) : 4;
    Damage damage = XDamageCreate(d, root, XDamageReportRawRectangles);
    XSync(d, False);

    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[i], argv + i);
        std::perror("exec");
        _exit(127);
    }
    double firstMs = -1;
    while (firstMs < 0 && std::chrono::duration<double>(Clock::now() - start).count() < 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "desktop_probe: the program ended before it drew\n");
            return 1;
        }
        if (XPending(d) == 0) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 10);  // wakes for the server's events, or to look at the child again
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != damageEvent + XDamageNotify) continue;
        Clock::time_point seen = Clock::now();
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(e);
        if (Changed(d, root, before, w, h, bytesPerPixel, notify.area))
            firstMs = std::chrono::duration<double, std::milli>(seen - start).count();
    }
    XDamageDestroy(d, damage);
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
