#include "tests/interop/spooler/pop3_fault_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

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

}  // namespace

Pop3FaultProxy::Pop3FaultProxy(const std::string& upstream, Fault fault, int message, size_t bytes)
    : fault_(fault), message_(message), bytes_(bytes) {
  size_t colon = upstream.rfind(':');
  upstream_host_ = upstream.substr(0, colon);
  upstream_port_ = std::atoi(upstream.c_str() + colon + 1);
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener_, 1);
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { relay(); });
}

Pop3FaultProxy::~Pop3FaultProxy() {
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

void Pop3FaultProxy::relay() {
  int client = ::accept(listener_, nullptr, nullptr);
  if (client < 0) return;
  int server = connect_to(upstream_host_, upstream_port_);
  const std::string trigger =
      fault_ == Fault::cut_during_retr ? "RETR " + std::to_string(message_) + "\r\n" : "QUIT\r\n";
  std::string from_client;
  bool triggered = false;
  size_t passed = 0;
  char buf[4096];
  while (server >= 0) {
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(fds, 2, 30000) <= 0) break;
    if (fds[0].revents) {
      ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      ::send(server, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
      from_client.append(buf, static_cast<size_t>(n));
      if (!triggered && from_client.find(trigger) != std::string::npos) triggered = true;
    }
    if (fds[1].revents) {
      ssize_t n = ::recv(server, buf, sizeof buf, 0);
      if (n <= 0) break;
      if (triggered && fault_ == Fault::close_before_quit_reply) break;  // the server has done QUIT
      size_t pass = static_cast<size_t>(n);
      if (triggered) pass = std::min(pass, bytes_ - passed);
      ::send(client, buf, pass, MSG_NOSIGNAL);
      passed += triggered ? pass : 0;
      if (triggered && passed >= bytes_) break;
    }
  }
  ::close(client);
  if (server >= 0) ::close(server);
}
