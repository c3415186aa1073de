#include "tests/interop/spooler/tls_fault_proxy.h"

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

void send_all(int fd, const std::string& bytes) {
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// The server's EHLO lines without the STARTTLS keyword, as an attacker on the path rewrites it.
std::string without_starttls(std::string text) {
  for (size_t at; (at = text.find("STARTTLS")) != std::string::npos;) text.replace(at, 8, "XNOTLS");
  return text;
}

}  // namespace

TlsFaultProxy::TlsFaultProxy(const std::string& upstream, Fault fault, size_t bytes)
    : fault_(fault), bytes_(bytes) {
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

TlsFaultProxy::~TlsFaultProxy() { client_bytes(); }

const std::string& TlsFaultProxy::client_bytes() {
  if (thread_.joinable()) {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  return from_client_;
}

void TlsFaultProxy::relay() {
  int client = ::accept(listener_, nullptr, nullptr);
  if (client < 0) return;
  int server = connect_to(upstream_host_, upstream_port_);
  size_t from_server = 0;
  char buf[4096];
  while (server >= 0) {
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(fds, 2, 30000) <= 0) break;
    if (fds[0].revents) {
      ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      std::string chunk(buf, static_cast<size_t>(n));
      if (fault_ == Fault::cut_from_client && from_client_.size() + chunk.size() >= bytes_) {
        chunk.resize(bytes_ - from_client_.size());
        from_client_ += chunk;
        send_all(server, chunk);
        break;
      }
      from_client_ += chunk;
      if (fault_ == Fault::hide_upgrade && chunk.starts_with("STLS")) {
        send_all(client, "-ERR Unknown command: STLS\r\n");
        continue;
      }
      send_all(server, chunk);
    }
    if (fds[1].revents) {
      ssize_t n = ::recv(server, buf, sizeof buf, 0);
      if (n <= 0) break;
      std::string chunk(buf, static_cast<size_t>(n));
      if (fault_ == Fault::hide_upgrade) chunk = without_starttls(chunk);
      if (fault_ == Fault::cut_from_server && from_server + chunk.size() >= bytes_) {
        send_all(client, chunk.substr(0, bytes_ - from_server));
        break;
      }
      from_server += chunk.size();
      send_all(client, chunk);
    }
  }
  ::close(client);
  if (server >= 0) ::close(server);
}
