/*
 * Splits a mail host into name and port, and asks the system for this machine's own name.
 */
#include "platform/net/host_port.h"

#include <unistd.h>

namespace platform {

namespace {

bool parse_port(std::string_view text, int& port_r) {
  if (text.empty()) return false;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
    // Checked after each digit, so a long run of digits cannot overflow the int: "99999999999"
    // stops at its fifth digit.
    if (port > 65535) return false;
  }
  if (port < 1 || port > 65535) return false;
  port_r = port;
  return true;
}

}  // namespace

bool split_host_port(std::string_view host, int default_port, std::string& name_r, int& port_r) {
  std::string_view name = host;
  int port = default_port;
  if (!host.empty() && host.front() == '[') {
    size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    name = host.substr(1, close - 1);
    std::string_view rest = host.substr(close + 1);
    // Behind the bracket comes nothing or ":port": "[::1]" keeps default_port, "[::1]:25" gives
    // "::1" and 25, "[::1]25" is refused.
    if (!rest.empty() && (rest.front() != ':' || !parse_port(rest.substr(1), port))) return false;
  } else if (size_t colon = host.find(':'); colon != std::string_view::npos &&
                                            host.find(':', colon + 1) == std::string_view::npos) {
    name = host.substr(0, colon);
    if (!parse_port(host.substr(colon + 1), port)) return false;
  }
  if (name.empty()) return false;
  name_r = std::string(name);
  port_r = port;
  return true;
}

std::string local_host_name() {
  char name[256] = {};
  // One byte less than the zeroed array, so a cut-off name still ends in a null.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace platform
