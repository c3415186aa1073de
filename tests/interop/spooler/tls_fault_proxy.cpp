/*
 * Runs one accepted connection through a background thread that copies bytes both ways between
 * client and upstream, with one fault applied on the way. The constructor opens the listener and
 * starts the thread; client_bytes() joins it, and the destructor goes through the same call.
 * from_client_ is written by the thread without a lock, so a test may read it only after that
 * join.
 */
#include "tests/interop/spooler/tls_fault_proxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/interop/spooler/loopback_relay.h"

namespace {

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
  loopback_relay::split(upstream, upstream_host_, upstream_port_);
  listener_ = loopback_relay::listen_any(port_);
  // Started in the body, not in the initializer list: thread_ is declared before from_client_,
  // which the thread writes.
  thread_ = std::thread([this] { relay(); });
}

TlsFaultProxy::~TlsFaultProxy() { client_bytes(); }

const std::string& TlsFaultProxy::client_bytes() {
  // False on a second call, so the destructor may follow an explicit call. The shutdown wakes an
  // accept() that no client ever reached.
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
  int server = loopback_relay::connect_to(upstream_host_, upstream_port_);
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
        // Exactly bytes_ bytes pass in all: with a limit of 16384 and 16000 recorded, a chunk of
        // 1000 is cut to 384.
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
