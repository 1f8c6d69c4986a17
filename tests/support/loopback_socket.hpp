#pragma once
// The socket pieces the tests' own loopback servers share: a listening socket on a free port,
// reading one HTTP message, writing all of a buffer.
#include <string>

/// A socket listening on 127.0.0.1 at a free port (set in `port`); -1 on failure.
int ListenOnLoopback(unsigned short& port);
/// Reads one HTTP message (headers and a Content-Length body), or until the peer closes or is
/// silent for `timeoutMs`.
std::string ReadHttpMessage(int fd, int timeoutMs);
/// Writes the whole buffer (stops quietly when the peer has gone).
void WriteAll(int fd, const std::string& data);
