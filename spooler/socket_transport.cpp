/*
 * Carries bytes over one TCP socket, either directly or through a TLS engine that holds encrypted
 * data in memory and leaves the socket work to this class. The calls build on each other:
 * start-up, address lookup, socket creation, connect and, if wanted, start_tls(), after which
 * send() and receive() go through the engine. Blocking operations pass through wait_ready(), which
 * splits the wait so that the waiting hook gets its turns. Failures come back as false or -1 with
 * the reason in the platform's last error, while a received count of 0 means the peer closed.
 */
#include "spooler/socket_transport.h"

#include <cerrno>
#include <chrono>
#include <climits>

namespace orv {

namespace {

// The longest single wait: with a silent peer the waiting hook runs about ten times a second.
constexpr int slice_ms = 100;

// Clamps instead of wrapping to a negative length; a larger block is moved in part, and the
// returned count tells the caller how much.
int as_int(size_t size) { return static_cast<int>(size > INT_MAX ? INT_MAX : size); }

}  // namespace

int SocketTransport::start_up() {
  // A repeated call does nothing, so each successful WSAStartup is matched by one WSACleanup in
  // close().
  if (started_) return 0;
  platform::WsaData data;
  int code = platform::WSAStartup(platform::kWinsockVersion11, data);
  started_ = code == 0;
  return code;
}

// Fills in family and address, which open_socket() and connect() need later; the port stays unset
// until connect().
bool SocketTransport::resolve(const std::string& host, bool numeric) {
  address_ = platform::SocketAddress{};
  if (numeric) {
    address_.family = platform::AddressFamily::kInternet;
    return platform::inet_addr(host, address_.address);
  }
  platform::HostEntry entry;
  if (!platform::gethostbyname(host, entry) || entry.addresses.empty()) return false;
  address_.family = entry.family;
  // Just the first address of the host is used; the others are not tried when connecting to it
  // fails.
  address_.address = entry.addresses.front();
  return true;
}

int SocketTransport::open_socket() {
  socket_ = platform::socket(address_.family);
  return socket_;
}

bool SocketTransport::wait_ready(bool for_write, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A timeout of 250 ms gives waits of about 100, 100 and 50 ms. A timeout of 0 still polls the
    // socket once, because the deadline is checked after the wait.
    int wait = static_cast<int>(std::min<long long>(left.count(), slice_ms));
    if (wait < 0) wait = 0;
    int ready = platform::wait_socket(socket_, for_write, wait);
    if (ready != 0) return ready == 1;
    if (Clock::now() >= deadline) {
      platform::WSASetLastError(ETIMEDOUT);
      return false;
    }
    if (waiting_) waiting_();
  }
}

bool SocketTransport::connect(uint16_t port, int timeout_ms) {
  address_.port = port;
  int started = platform::connect_start(socket_, address_);
  // 0 means connected at once and 1 means the attempt is still under way; anything else has
  // failed.
  if (started != 1) return started == 0;
  if (!wait_ready(true, timeout_ms)) return false;
  // A writable socket shows that the attempt has ended, not that it succeeded, so the outcome is
  // asked for separately.
  return platform::connect_result(socket_) == 0;
}

long SocketTransport::send_plain(const char* data, size_t size, int timeout_ms) {
  if (!wait_ready(true, timeout_ms)) return -1;
  int n = platform::send_some(socket_, data, as_int(size));
  if (n == 0) {
    platform::WSASetLastError(EAGAIN);
    return -1;  // writable, yet nothing taken: the next try decides
  }
  return n == platform::SOCKET_ERROR ? -1 : n;
}

long SocketTransport::receive_plain(char* buffer, size_t size, int timeout_ms) {
  if (!wait_ready(false, timeout_ms)) return -1;
  int n = platform::recv(socket_, buffer, as_int(size));
  return n == platform::SOCKET_ERROR ? -1 : n;
}

bool SocketTransport::send_tls_output(int timeout_ms) {
  while (!tls_->pending_output().empty()) {
    std::string_view out = tls_->pending_output();
    long n = send_plain(out.data(), out.size(), timeout_ms);
    if (n < 0) {
      // The socket took nothing this time, so the same output is tried again, with a fresh timeout
      // for the next wait.
      if (platform::WSAGetLastError() == EAGAIN) continue;
      return false;
    }
    // A send may be partial: of 1000 pending bytes with 600 taken, 400 stay in the engine for the
    // next round.
    tls_->drop_output(static_cast<size_t>(n));
  }
  return true;
}

bool SocketTransport::receive_tls_input(int timeout_ms) {
  char buffer[16 * 1024];
  long n = receive_plain(buffer, sizeof buffer, timeout_ms);
  if (n < 0) return false;
  tls_->feed(buffer, static_cast<size_t>(n));
  return true;
}

bool SocketTransport::start_tls(const std::string& host, const std::string& ca_file, int timeout_ms,
                                std::string& error_r) {
  // Stays set when the handshake fails, so later calls do not fall back to plain text; close()
  // removes it.
  tls_ = std::make_unique<platform::TlsEngine>();
  if (!tls_->start(host, ca_file)) {
    error_r = tls_->error();
    return false;
  }
  for (;;) {
    platform::TlsStep step = tls_->handshake();
    // Output goes out before the step is judged: the peer may need it in order to answer, and the
    // final step can leave a last handshake message to send.
    if (!send_tls_output(timeout_ms)) {
      error_r = "TLS: handshake with " + host +
                " failed: " + platform::socket_error_text(platform::WSAGetLastError());
      return false;
    }
    if (step == platform::TlsStep::ok) return true;
    // When receiving fails, the step is still needs_input, and the code below reports the socket's
    // error.
    if (step == platform::TlsStep::needs_input && receive_tls_input(timeout_ms)) continue;
    if (step == platform::TlsStep::failed) {
      error_r = tls_->error();
    } else {
      error_r = "TLS: handshake with " + host + " failed: " +
                (step == platform::TlsStep::closed
                     ? std::string("the connection was closed")
                     : platform::socket_error_text(platform::WSAGetLastError()));
    }
    return false;
  }
}

// Returns the count of the caller's bytes taken, not of the encrypted bytes sent; it can be less
// than `size`.
long SocketTransport::send(const char* data, size_t size, int timeout_ms) {
  if (!tls_) return send_plain(data, size, timeout_ms);
  size_t taken = 0;
  platform::TlsStep step = tls_->write(data, size, taken);
  if (!send_tls_output(timeout_ms)) return -1;
  if (step != platform::TlsStep::ok) {
    platform::WSASetLastError(ECONNRESET);
    return -1;
  }
  return static_cast<long>(taken);
}

// Loops because one socket read may bring only part of a TLS record, from which the engine cannot
// yet give any data.
long SocketTransport::receive(char* buffer, size_t size, int timeout_ms) {
  if (!tls_) return receive_plain(buffer, size, timeout_ms);
  for (;;) {
    size_t got = 0;
    platform::TlsStep step = tls_->read(buffer, size, got);
    if (!send_tls_output(timeout_ms)) return -1;  // a key update may want an answer
    switch (step) {
      case platform::TlsStep::ok:
        return static_cast<long>(got);
      case platform::TlsStep::closed:
        return 0;
      case platform::TlsStep::failed:
        // An engine failure need not leave a socket error, so one is set for last_error() to
        // return.
        platform::WSASetLastError(ECONNRESET);
        return -1;
      case platform::TlsStep::needs_input:
        if (!receive_tls_input(timeout_ms)) return -1;
        break;
    }
  }
}

bool SocketTransport::input_ready(int timeout_ms) {
  if (socket_ == platform::INVALID_SOCKET) return false;
  // Bytes the engine already holds have left the socket, so waiting on the socket would miss them.
  if (tls_ && tls_->has_input()) return true;
  return platform::wait_socket(socket_, false, timeout_ms) == 1;
}

// May be called repeatedly, as each step checks its own state; the socket is closed before
// WSACleanup ends the socket library's use.
void SocketTransport::close() {
  tls_.reset();
  if (socket_ != platform::INVALID_SOCKET) {
    platform::closesocket(socket_);
    socket_ = platform::INVALID_SOCKET;
  }
  if (started_) {
    platform::WSACleanup();
    started_ = false;
  }
}

}  // namespace orv
