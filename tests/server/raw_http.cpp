/*
 * Talks to a loopback port through plain blocking sockets, so a test controls the exact bytes and
 * when the sending side ends. Both public functions share one connect helper; the idle variant
 * hands the open descriptor to its caller, who must close it.
 */
#include "tests/server/raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int Connect(unsigned short port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

int OpenIdleConnection(unsigned short port) { return Connect(port); }

// The deadline is set before sending, so time spent sending leaves less for the reply. With
// `piece` 4, a 10-byte request goes out as sends of up to 4, 4 and 2 bytes.
std::string RawExchange(unsigned short port, const std::string& bytes, std::chrono::milliseconds timeout, std::size_t piece, bool* timedOut) {
    int fd = Connect(port);
    if (fd < 0) return "";
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t sent = 0, step = piece ? piece : bytes.size();
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and end the test process.
        ssize_t n = send(fd, bytes.data() + sent, std::min(step, bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) break;  // the server closed its side: read what it said
        sent += static_cast<std::size_t>(n);
    }
    shutdown(fd, SHUT_WR);  // a request cut short is seen as cut short, not as one still coming
    std::string out;
    char buf[4096];
    if (timedOut) *timedOut = false;
    for (;;) {
        // Recomputed each round, so a server that trickles bytes cannot stretch the total wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            if (timedOut) *timedOut = true;
            break;
        }
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return out;
}
