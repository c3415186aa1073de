#include "spooler/socket_transport.h"

#include <cerrno>
#include <chrono>
#include <climits>

namespace {

constexpr int slice_ms = 100;

int as_int(size_t size) { return static_cast<int>(size > INT_MAX ? INT_MAX : size); }

}  // namespace

int SocketTransport::start_up() {
  if (started_) return 0;
  platform::WsaData data;
  int code = platform::WSAStartup(platform::kWinsockVersion11, data);
  started_ = code == 0;
  return code;
}

bool SocketTransport::resolve(const std::string& host, bool numeric) {
  address_ = platform::SocketAddress{};
  if (numeric) {
    address_.family = platform::AddressFamily::kInternet;
    return platform::inet_addr(host, address_.address);
  }
  platform::HostEntry entry;
  if (!platform::gethostbyname(host, entry) || entry.addresses.empty()) return false;
  address_.family = entry.family;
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
  if (started != 1) return started == 0;
  if (!wait_ready(true, timeout_ms)) return false;
  return platform::connect_result(socket_) == 0;
}

long SocketTransport::send(const char* data, size_t size, int timeout_ms) {
  if (!wait_ready(true, timeout_ms)) return -1;
  int n = platform::send_some(socket_, data, as_int(size));
  if (n == 0) {
    platform::WSASetLastError(EAGAIN);
    return -1;  // writable, yet nothing taken: the next try decides
  }
  return n == platform::SOCKET_ERROR ? -1 : n;
}

long SocketTransport::receive(char* buffer, size_t size, int timeout_ms) {
  if (!wait_ready(false, timeout_ms)) return -1;
  int n = platform::recv(socket_, buffer, as_int(size));
  return n == platform::SOCKET_ERROR ? -1 : n;
}

void SocketTransport::close() {
  if (socket_ != platform::INVALID_SOCKET) {
    platform::closesocket(socket_);
    socket_ = platform::INVALID_SOCKET;
  }
  if (started_) {
    platform::WSACleanup();
    started_ = false;
  }
}
