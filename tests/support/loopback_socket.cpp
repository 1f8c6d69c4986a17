/*
 * Wraps the POSIX socket calls that a small blocking test server needs. A caller takes the
 * listening socket from ListenOnLoopback, accepts connections itself, then reads and writes each
 * through the other two functions; closing the descriptors stays with the caller.
 */
#include "tests/support/loopback_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

int ListenOnLoopback(unsigned short& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still zero, which asks the system for a free one; getsockname then reads
    // back which one it chose.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// The timeout applies to each wait for data, not to the whole message. Whatever has arrived by
// then is returned, possibly incomplete or empty.
std::string ReadHttpMessage(int fd, int timeoutMs) {
    std::string data;
    char buf[4096];
    std::size_t headerEnd = std::string::npos, length = 0;
    for (;;) {
        pollfd q{fd, POLLIN, 0};
        if (poll(&q, 1, timeoutMs) <= 0) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string head = data.substr(0, headerEnd);
            // Header names may come in any case, so the search runs on a lower-case copy.
            std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
            auto at = head.find("content-length:");
            // 15 is the length of "content-length:"; stoul skips the space after it.
            if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
        }
        // The 4 is the blank line's \r\n\r\n: with headers ending at 100 and a body of 20, reading
        // stops at 124 bytes. Without a Content-Length it stops after the headers.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + length) break;
    }
    return data;
}

void WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // A write may take only part of the data, so the loop goes on from what was accepted.
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}
