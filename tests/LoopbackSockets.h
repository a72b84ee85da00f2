#pragma once
// TCP sockets on the loopback interface for the small servers and relays that tests and
// benchmarks put between the program and a real server (plain POSIX sockets, no Qt event loop,
// so that they serve from threads of their own while the program blocks).

#include <cstddef>

#include <netinet/in.h>

namespace vrm::test {

// The loopback address with a port (0: any free port).
sockaddr_in loopbackAddress(int port);

// A socket bound to a free loopback port, listening unless `backlog` is 0; the port in `port`.
// std::runtime_error naming `what` when it cannot be had.
int listenOnLoopback(int backlog, int* port, const char* what);

// A socket connected to the loopback port, or -1.
int connectToLoopback(int port);

// Sends every byte, unless the peer is gone (never SIGPIPE).
bool sendAll(int socket, const char* data, std::size_t size);

}  // namespace vrm::test
