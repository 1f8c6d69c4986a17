#pragma once
// Raw bytes to a loopback port, for requests no HTTP client would send.
#include <chrono>
#include <string>

/// Sends `bytes` (in pieces of `piece` bytes, 0: at once), ends the sending side, and returns
/// what came back before the server closed the connection or `timeout` passed; "" when nothing
/// came. `timedOut` (if given) tells the two apart.
std::string RawExchange(unsigned short port, const std::string& bytes, std::chrono::milliseconds timeout,
                        std::size_t piece = 0, bool* timedOut = nullptr);

/// Opens a TCP connection and leaves it idle; the descriptor, or -1.
int OpenIdleConnection(unsigned short port);
