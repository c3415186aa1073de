#pragma once
// The transport over the platform's Winsock-shaped TCP sockets, and TLS over them once
// start_tls() has succeeded. Every wait is cut into short slices, and the waiting hook runs
// between them.

#include <functional>
#include <memory>
#include <string>

#include "platform/net/tls_engine.h"
#include "platform/net/winsock.h"
#include "spooler/transport.h"

namespace orv {

class SocketTransport : public Transport {
 public:
  ~SocketTransport() override { close(); }
  int start_up() override;
  bool resolve(const std::string& host, bool numeric) override;
  int open_socket() override;
  bool connect(uint16_t port, int timeout_ms) override;
  long send(const char* data, size_t size, int timeout_ms) override;
  long receive(char* buffer, size_t size, int timeout_ms) override;
  bool input_ready(int timeout_ms) override;
  void close() override;
  int last_error() const override { return platform::WSAGetLastError(); }
  void set_waiting_hook(std::function<void()> hook) override { waiting_ = std::move(hook); }
  bool start_tls(const std::string& host, const std::string& ca_file, int timeout_ms,
                 std::string& error_r) override;

 private:
  // True when the socket is ready before `timeout_ms`; false (ETIMEDOUT) when not.
  bool wait_ready(bool for_write, int timeout_ms);
  // Sends what the TLS engine has for the peer; false when the socket failed.
  bool send_tls_output(int timeout_ms);
  // Hands the engine the next bytes from the peer (none: it closed); false on failure.
  bool receive_tls_input(int timeout_ms);
  long send_plain(const char* data, size_t size, int timeout_ms);
  long receive_plain(char* buffer, size_t size, int timeout_ms);

  bool started_ = false;
  platform::SOCKET socket_ = platform::INVALID_SOCKET;
  platform::SocketAddress address_;
  std::function<void()> waiting_;
  std::unique_ptr<platform::TlsEngine> tls_;
};

}  // namespace orv
