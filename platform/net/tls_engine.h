#pragma once
// The client side of a TLS session (OpenSSL), as an engine over memory: the caller moves the
// encrypted bytes between it and the socket, so every wait stays with the caller's own socket
// calls and their time limits.
//
// start() sets up a session that verifies the server's certificate chain against the system's
// trusted certificates (or only those of `ca_file` when one is named) and checks that it was
// issued for `host` (a name, or a numeric address); TLS 1.2 at least. It returns false with
// error() set when the trust store or the CA file cannot be loaded.
// handshake(), write() and read() return a TlsStep: `ok` done (for read() and write() the byte
// count is in `bytes_r`), `needs_input` feed() the next bytes from the peer and call again,
// `closed` the peer ended the session, `failed` see error(). After each call, the bytes of
// pending_output() must reach the peer (then drop_output()).

#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class TlsStep { ok, needs_input, closed, failed };

class TlsEngine {
 public:
  TlsEngine();
  ~TlsEngine();
  TlsEngine(const TlsEngine&) = delete;
  TlsEngine& operator=(const TlsEngine&) = delete;

  bool start(const std::string& host, const std::string& ca_file);
  TlsStep handshake();
  TlsStep write(const char* data, size_t size, size_t& bytes_r);
  TlsStep read(char* buffer, size_t size, size_t& bytes_r);

  // Bytes received from the peer; `size` 0: the peer closed the connection.
  void feed(const char* data, size_t size);
  std::string_view pending_output() const { return output_; }
  // Bytes from the peer that read() has not handed out yet (fed or decrypted).
  bool has_input() const;
  void drop_output(size_t count) { output_.erase(0, count); }

  // "TLS: certificate of NAME not trusted: REASON", "TLS: handshake with NAME failed: REASON".
  const std::string& error() const { return error_; }
  // The protocol version agreed on ("TLSv1.3"), for the trace.
  std::string version() const;

 private:
  struct State;
  TlsStep step(int result);

  std::unique_ptr<State> state_;
  std::string host_;
  std::string output_;
  std::string error_;
};

}  // namespace platform
