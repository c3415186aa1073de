#include "spooler/socket_transport.h"

#include <climits>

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
  if (socket_ != platform::INVALID_SOCKET)
    platform::set_receive_timeout(socket_, receive_timeout_ms);
  return socket_;
}

bool SocketTransport::connect(uint16_t port) {
  address_.port = port;
  return platform::connect(socket_, address_) == 0;
}

long SocketTransport::send(const char* data, size_t size) {
  int n = platform::send(socket_, data, static_cast<int>(size > INT_MAX ? INT_MAX : size));
  return n == platform::SOCKET_ERROR ? -1 : n;
}

long SocketTransport::receive(char* buffer, size_t size) {
  int n = platform::recv(socket_, buffer, static_cast<int>(size > INT_MAX ? INT_MAX : size));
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
