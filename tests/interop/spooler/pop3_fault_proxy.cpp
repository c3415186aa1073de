/*
 * Relays a single client connection on a background thread, passing bytes both ways until the
 * client's command stream contains the trigger, then breaking the connection as the chosen fault
 * demands. The listener is opened before the thread starts, so address() is valid once the
 * constructor returns.
 */
#include "tests/interop/spooler/pop3_fault_proxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/interop/spooler/loopback_relay.h"

Pop3FaultProxy::Pop3FaultProxy(const std::string& upstream, Fault fault, int message, size_t bytes)
    : fault_(fault), message_(message), bytes_(bytes) {
  loopback_relay::split(upstream, upstream_host_, upstream_port_);
  listener_ = loopback_relay::listen_any(port_);
  thread_ = std::thread([this] { relay(); });
}

Pop3FaultProxy::~Pop3FaultProxy() {
  ::shutdown(listener_, SHUT_RDWR);
  // The shutdown wakes a thread still waiting in accept; the listener is closed only after the
  // join, when relay() no longer uses it.
  thread_.join();
  ::close(listener_);
}

void Pop3FaultProxy::relay() {
  int client = ::accept(listener_, nullptr, nullptr);
  if (client < 0) return;
  int server = loopback_relay::connect_to(upstream_host_, upstream_port_);
  // The line end keeps "RETR 2" from matching "RETR 20".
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
      // Commands are collected because one may arrive split over several reads.
      from_client.append(buf, static_cast<size_t>(n));
      if (!triggered && from_client.find(trigger) != std::string::npos) triggered = true;
    }
    if (fds[1].revents) {
      ssize_t n = ::recv(server, buf, sizeof buf, 0);
      if (n <= 0) break;
      if (triggered && fault_ == Fault::close_before_quit_reply) break;  // the server has done QUIT
      size_t pass = static_cast<size_t>(n);
      // Cuts the answer at the exact byte: with a limit of 30 and 20 already passed, a read of 500
      // forwards 10, and the loop ends.
      if (triggered) pass = std::min(pass, bytes_ - passed);
      ::send(client, buf, pass, MSG_NOSIGNAL);
      passed += triggered ? pass : 0;
      if (triggered && passed >= bytes_) break;
    }
  }
  ::close(client);
  if (server >= 0) ::close(server);
}
