#pragma once
// The transport over the platform's Winsock-shaped TCP sockets. Every wait is cut into short
// slices, and the waiting hook runs between them.

#include <functional>
#include <string>

#include "platform/net/winsock.h"
#include "spooler/transport.h"

class SocketTransport : public Transport {
 public:
  ~SocketTransport() override { close(); }
  int start_up() override;
  bool resolve(const std::string& host, bool numeric) override;
  int open_socket() override;
  bool connect(uint16_t port, int timeout_ms) override;
  long send(const char* data, size_t size, int timeout_ms) override;
  long receive(char* buffer, size_t size, int timeout_ms) override;
  void close() override;
  int last_error() const override { return platform::WSAGetLastError(); }
  void set_waiting_hook(std::function<void()> hook) override { waiting_ = std::move(hook); }

 private:
  // True when the socket is ready before `timeout_ms`; false (ETIMEDOUT) when not.
  bool wait_ready(bool for_write, int timeout_ms);

  bool started_ = false;
  platform::SOCKET socket_ = platform::INVALID_SOCKET;
  platform::SocketAddress address_;
  std::function<void()> waiting_;
};
