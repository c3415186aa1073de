#pragma once
// The byte stream under the network layer: the steps of opening a TCP connection, sending and
// receiving, and the upgrade to TLS. The socket transport runs over platform/net; tests script
// one in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orv {

class Transport {
 public:
  virtual ~Transport() = default;
  // Starts the interface: 0, or the error code of a failed start.
  virtual int start_up() = 0;
  // Each step returns false on failure; last_error() then gives the error number.
  // `numeric`: a dotted address, converted without asking the name service.
  virtual bool resolve(const std::string& host, bool numeric) = 0;
  // A handle number (for the trace) or -1.
  virtual int open_socket() = 0;
  // Every wait below is bounded by its `timeout_ms`; a wait that runs out is a failure.
  virtual bool connect(uint16_t port, int timeout_ms) = 0;
  // Bytes taken (at least one), or -1.
  virtual long send(const char* data, size_t size, int timeout_ms) = 0;
  // Bytes received, 0 when the peer closed, -1 on failure or when the wait ran out.
  virtual long receive(char* buffer, size_t size, int timeout_ms) = 0;
  // Closes the connection and cleans up what start_up() started.
  virtual void close() = 0;
  virtual int last_error() const = 0;
  // Turns the open connection into a TLS session with the server `host` (its certificate must
  // be trusted and name it; `ca_file` empty: the system's trusted certificates). False with
  // `error_r` ("TLS: certificate of NAME not trusted: REASON") when it cannot be done; the
  // connection is then no good.
  virtual bool start_tls(const std::string& host, const std::string& ca_file, int timeout_ms,
                         std::string& error_r) {
    (void)host, (void)ca_file, (void)timeout_ms;
    error_r = "TLS: not available on this connection";
    return false;
  }
  // True when receive() would hand out bytes (or the peer's close) within `timeout_ms`, without
  // consuming them: for a session that waits for the server to speak (IMAP IDLE). A transport
  // that cannot tell says false.
  virtual bool input_ready(int timeout_ms) {
    (void)timeout_ms;
    return false;
  }
  // Called again and again while a step waits (a few times a second), so that a program with
  // windows keeps them alive. The default transport of a test never waits.
  virtual void set_waiting_hook(std::function<void()> hook) { (void)hook; }
};

}  // namespace orv
