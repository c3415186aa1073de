#pragma once
// Mail host names with an optional port: "name", "name:port", "1.2.3.4:port", "[v6]:port".
// A bare IPv6 address (more than one ':') is a name without port.

#include <string>
#include <string_view>

namespace platform {

// False when the name is empty or the port is not a number from 1 to 65535; `name_r` and
// `port_r` are then left alone.
bool split_host_port(std::string_view host, int default_port, std::string& name_r, int& port_r);

// This machine's own host name, empty when it has none.
std::string local_host_name();

}  // namespace platform
