#pragma once
// The sockets of the tests' fault proxies: a listener on 127.0.0.1 and a connection upstream.

#include <string>

namespace loopback_relay {

// A listening socket on a free port of 127.0.0.1, its port in `port_r`.
int listen_any(int& port_r);
// A connection to the dotted address `host` and `port`, or -1.
int connect_to(const std::string& host, int port);
// "127.0.0.1:2525" into host and port.
void split(const std::string& address, std::string& host_r, int& port_r);

}  // namespace loopback_relay
