/*
 * Plain blocking IPv4 sockets for a proxy that stands between a client and a server on the same
 * machine. The caller owns each descriptor returned and closes it.
 */
#include "tests/interop/spooler/loopback_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace loopback_relay {

int listen_any(int& port_r) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, 1);
  // The port was left 0 in the bind, so the system chose a free one; the bound address is read
  // back to learn which.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port_r = ntohs(addr.sin_port);
  return fd;
}

int connect_to(const std::string& host, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void split(const std::string& address, std::string& host_r, int& port_r) {
  size_t colon = address.rfind(':');
  host_r = address.substr(0, colon);
  port_r = std::atoi(address.c_str() + colon + 1);
}

}  // namespace loopback_relay
