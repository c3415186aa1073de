#pragma once
// The transport over the platform's Winsock-shaped TCP sockets.

#include <string>

#include "platform/net/winsock.h"
#include "spooler/transport.h"

class SocketTransport : public Transport {
 public:
  // A reply that takes longer than this counts as lost (RFC 5321 asks clients to wait up to
  // ten minutes for the end of the message text).
  static constexpr int receive_timeout_ms = 10 * 60 * 1000;

  ~SocketTransport() override { close(); }
  int start_up() override;
  bool resolve(const std::string& host, bool numeric) override;
  int open_socket() override;
  bool connect(uint16_t port) override;
  long send(const char* data, size_t size) override;
  long receive(char* buffer, size_t size) override;
  void close() override;
  int last_error() const override { return platform::WSAGetLastError(); }

 private:
  bool started_ = false;
  platform::SOCKET socket_ = platform::INVALID_SOCKET;
  platform::SocketAddress address_;
};
