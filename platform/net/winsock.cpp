/*
 * Offers Winsock-style calls over POSIX sockets: a name or dotted address becomes raw bytes in
 * network order, these fill a C socket address, and a TCP socket then connects, sends and
 * receives. A failing call leaves an errno value or a WSA code in last_error, shared by the whole
 * process, and success does not reset it. socket() needs an earlier WSAStartup(). A connection is
 * made either by one blocking connect() or in steps: connect_start(), wait_socket() for writing,
 * then connect_result().
 */
#include "platform/net/winsock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs/dos_fs.h"

namespace platform {

namespace {

int started = 0;
int last_error = 0;

// Stores the code and returns SOCKET_ERROR, so that a caller can do both in its return statement.
// The functions that return a SOCKET use the same value for failure.
int fail(int error) {
  last_error = error;
  return SOCKET_ERROR;
}

int lookup_error(int gai_error) {
  switch (gai_error) {
    case EAI_AGAIN:
      return WSATRY_AGAIN;
    case EAI_FAIL:
      return WSANO_RECOVERY;
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
      return WSANO_DATA;
    case EAI_MEMORY:
      return ENOMEM;
    // The real reason is in errno here, so this must run before another call can change it.
    case EAI_SYSTEM:
      return errno;
    default:
      return WSAHOST_NOT_FOUND;
  }
}

}  // namespace

std::string WSAErrorText(int error) {
  switch (error) {
    case WSAHOST_NOT_FOUND:
      return "Host not found";
    case WSATRY_AGAIN:
      return "Temporary failure in name resolution";
    case WSANO_RECOVERY:
      return "Non-recoverable failure in name resolution";
    case WSANO_DATA:
      return "No address associated with hostname";
    case WSAVERNOTSUPPORTED:
      return "Winsock version not supported";
    case WSANOTINITIALISED:
      return "Winsock not initialised";
  }
  return std::strerror(error);
}

namespace {

int native_family(AddressFamily family) {
  return family == AddressFamily::kInternet6 ? AF_INET6 : AF_INET;
}

// Resolves with one address family; 0 or a getaddrinfo error.
int resolve(const std::string& name, int family, HostEntry& host_r) {
  addrinfo hints{};
  hints.ai_family = family;
  // Without a socket type, getaddrinfo would list each address once for every type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (rc != 0) return rc;
  // Reached only when the lookup succeeded; a failed one leaves the caller's entry as it was.
  host_r = HostEntry{};
  host_r.family = family == AF_INET6 ? AddressFamily::kInternet6 : AddressFamily::kInternet;
  host_r.name = found->ai_canonname != nullptr ? found->ai_canonname : name;
  for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
    std::string bytes;
    if (ai->ai_family == AF_INET) {
      const auto* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
      bytes.assign(reinterpret_cast<const char*>(&sin->sin_addr), 4);
    } else if (ai->ai_family == AF_INET6) {
      const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(ai->ai_addr);
      bytes.assign(reinterpret_cast<const char*>(&sin6->sin6_addr), 16);
    } else {
      continue;
    }
    // Repeated addresses are dropped while the order getaddrinfo chose is kept.
    if (std::find(host_r.addresses.begin(), host_r.addresses.end(), bytes) ==
        host_r.addresses.end()) {
      host_r.addresses.push_back(bytes);
    }
  }
  freeaddrinfo(found);
  return host_r.addresses.empty() ? EAI_NODATA : 0;
}

}  // namespace

// The low byte is the major version and the high byte the minor: 0x0001 asks for 1.0 and is
// refused, 0x0101 asks for 1.1 and is accepted. A request for 2.0 (0x0002) is accepted too, but
// gets kWinsockVersion11 in `version`. The high version is filled in even on refusal.
int WSAStartup(int version_requested, WsaData& data_r) {
  int major = version_requested & 0xff, minor = (version_requested >> 8) & 0xff;
  data_r = WsaData{};
  data_r.high_version = kWinsockVersion11;
  if (major < 1 || (major == 1 && minor < 1)) {
    last_error = WSAVERNOTSUPPORTED;
    return WSAVERNOTSUPPORTED;
  }
  data_r.version = kWinsockVersion11;
  data_r.description = "POSIX sockets";
  data_r.system_status = "Running";
  ++started;
  return 0;
}

// Undoes one successful WSAStartup(), as these are counted; sockets already open are not touched.
int WSACleanup() {
  if (started == 0) return fail(WSANOTINITIALISED);
  --started;
  return 0;
}

int WSAGetLastError() { return last_error; }
void WSASetLastError(int error) { last_error = error; }

// IPv4 is tried first, and IPv6 only when the name has no IPv4 address. After a temporary failure
// it is not tried, since the name may well have one. When both fail, the code kept is that of the
// IPv4 lookup.
bool gethostbyname(std::string_view name, HostEntry& host_r) {
  std::string text(name);
  int rc = resolve(text, AF_INET, host_r);
  if (rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_ADDRFAMILY) {
    if (resolve(text, AF_INET6, host_r) == 0) return true;
  }
  if (rc == 0) return true;
  last_error = lookup_error(rc);
  return false;
}

// inet_aton also takes short forms: "127.1" gives the four bytes 127, 0, 0, 1.
bool inet_addr(std::string_view dotted, std::string& address_r) {
  std::string text(dotted);
  in_addr addr{};
  if (inet_aton(text.c_str(), &addr) == 0) {
    last_error = EINVAL;
    return false;
  }
  address_r.assign(reinterpret_cast<const char*>(&addr), 4);
  return true;
}

bool getservbyname(std::string_view service, std::string_view protocol, int& port_r) {
  std::string name(service), proto(protocol);
  servent entry{};
  servent* found = nullptr;
  char buf[1024];
  // An unknown service can return 0 with `found` null, so both are checked.
  if (getservbyname_r(name.c_str(), proto.c_str(), &entry, buf, sizeof buf, &found) != 0 ||
      found == nullptr) {
    last_error = WSANO_DATA;
    return false;
  }
  port_r = ntohs(static_cast<uint16_t>(found->s_port));
  return true;
}

SOCKET socket(AddressFamily family) {
  if (started == 0) return fail(WSANOTINITIALISED);
  int s = ::socket(native_family(family), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) return fail(errno);
  // Every command waits for its reply: Nagle's wait for the peer's delayed ack would add
  // some 40 ms to each (and widen the window in which a relay has taken a message that the
  // queue still holds).
  int on = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return s;
}

namespace {

// The C address of `to`; its length, or 0 for an address of no known family.
socklen_t socket_address(const SocketAddress& to, sockaddr_storage& storage) {
  // Zeroed first, so that fields not set below, such as the IPv6 scope, are 0.
  storage = sockaddr_storage{};
  if (to.family == AddressFamily::kInternet && to.address.size() == 4) {
    auto* sin = reinterpret_cast<sockaddr_in*>(&storage);
    sin->sin_family = AF_INET;
    sin->sin_port = htons(static_cast<uint16_t>(to.port));
    std::memcpy(&sin->sin_addr, to.address.data(), 4);
    return sizeof *sin;
  }
  if (to.family == AddressFamily::kInternet6 && to.address.size() == 16) {
    auto* sin6 = reinterpret_cast<sockaddr_in6*>(&storage);
    sin6->sin6_family = AF_INET6;
    sin6->sin6_port = htons(static_cast<uint16_t>(to.port));
    std::memcpy(&sin6->sin6_addr, to.address.data(), 16);
    return sizeof *sin6;
  }
  return 0;
}

// Changes O_NONBLOCK alone and keeps the other status flags.
bool set_blocking(SOCKET s, bool blocking) {
  int flags = fcntl(s, F_GETFL);
  if (flags < 0) return false;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(s, F_SETFL, flags) == 0;
}

}  // namespace

// Returns 0 when connected at once, 1 when the connection is still being made, SOCKET_ERROR on
// failure. After 1 the socket stays non-blocking until connect_result() is called.
int connect_start(SOCKET s, const SocketAddress& to) {
  sockaddr_storage storage;
  socklen_t length = socket_address(to, storage);
  if (length == 0) return fail(EAFNOSUPPORT);
  if (!set_blocking(s, false)) return fail(errno);
  if (::connect(s, reinterpret_cast<sockaddr*>(&storage), length) == 0) {
    set_blocking(s, true);
    return 0;
  }
  // An interrupted connect also goes on in the background, so it is treated like one in progress.
  if (errno == EINPROGRESS || errno == EINTR) return 1;
  // set_blocking() may change errno, so the reason is saved first.
  int err = errno;
  set_blocking(s, true);
  return fail(err);
}

// Call this once wait_socket() has reported the socket writable: SO_ERROR is also 0 while the
// attempt is still running. Reading it clears the pending error, so a second call would not see
// the failure again.
int connect_result(SOCKET s) {
  int error = 0;
  socklen_t error_length = sizeof error;
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &error_length) != 0) error = errno;
  set_blocking(s, true);
  return error == 0 ? 0 : fail(error);
}

// Returns 1 when ready and 0 when the time ran out. An error or hang-up on the socket also counts
// as ready, and the next call on it then tells the reason. A negative time becomes 0, because poll
// would take it as no limit.
int wait_socket(SOCKET s, bool for_write, int milliseconds) {
  pollfd pfd{s, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
  int n;
  do {
    n = poll(&pfd, 1, std::max(milliseconds, 0));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return fail(errno);
  return n > 0 ? 1 : 0;
}

// Sends what fits now and returns the count; 0 means that the socket's buffer is full.
// MSG_DONTWAIT applies to this call alone, so the socket itself may stay blocking. MSG_NOSIGNAL
// turns a broken connection into EPIPE instead of a SIGPIPE that would end the program.
int send_some(SOCKET s, const void* data, int length) {
  ssize_t n;
  do {
    n = ::send(s, data, static_cast<size_t>(std::max(length, 0)), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : fail(errno);
  return static_cast<int>(n);
}

int connect(SOCKET s, const SocketAddress& to) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (to.family == AddressFamily::kInternet && to.address.size() == 4) {
    auto* sin = reinterpret_cast<sockaddr_in*>(&storage);
    sin->sin_family = AF_INET;
    sin->sin_port = htons(static_cast<uint16_t>(to.port));
    std::memcpy(&sin->sin_addr, to.address.data(), 4);
    length = sizeof *sin;
  } else if (to.family == AddressFamily::kInternet6 && to.address.size() == 16) {
    auto* sin6 = reinterpret_cast<sockaddr_in6*>(&storage);
    sin6->sin6_family = AF_INET6;
    sin6->sin6_port = htons(static_cast<uint16_t>(to.port));
    std::memcpy(&sin6->sin6_addr, to.address.data(), 16);
    length = sizeof *sin6;
  } else {
    return fail(EAFNOSUPPORT);
  }
  if (::connect(s, reinterpret_cast<sockaddr*>(&storage), length) == 0) return 0;
  if (errno != EINTR) return fail(errno);
  // An interrupted connect goes on in the background: wait for it and take its outcome.
  pollfd pfd{s, POLLOUT, 0};
  while (poll(&pfd, 1, -1) < 0) {
    if (errno != EINTR) return fail(errno);
  }
  int error = 0;
  socklen_t error_length = sizeof error;
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &error_length) != 0) return fail(errno);
  return error == 0 ? 0 : fail(error);
}

// Goes on until all bytes are handed to the system, as a single call may take fewer. After a
// failure part of the data may already be on its way, and the result does not say how much.
int send(SOCKET s, const void* data, int length) {
  const char* p = static_cast<const char*>(data);
  int sent = 0;
  while (sent < length) {
    ssize_t n = ::send(s, p + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    sent += static_cast<int>(n);
  }
  return sent;
}

// For a positive length, 0 means that the peer has closed its side. When a limit from
// set_receive_timeout() runs out, the call fails with EAGAIN.
int recv(SOCKET s, void* buffer, int length) {
  ssize_t n;
  do {
    n = ::recv(s, buffer, static_cast<size_t>(std::max(length, 0)), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return fail(errno);
  return static_cast<int>(n);
}

int closesocket(SOCKET s) {
  // Linux has already released the descriptor when close() is interrupted; closing it again could
  // hit one that another thread just opened.
  if (::close(s) != 0 && errno != EINTR) return fail(errno);
  return 0;
}

int set_receive_timeout(SOCKET s, int milliseconds) {
  timeval tv{};
  tv.tv_sec = milliseconds / 1000;
  // The remainder becomes microseconds: 1500 gives 1 second and 500000 microseconds. A time of 0
  // means no limit.
  tv.tv_usec = (milliseconds % 1000) * 1000;
  if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return fail(errno);
  return 0;
}

SOCKET listen_loopback(int port, int& port_r) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) return fail(errno);
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(static_cast<uint16_t>(port));
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof sin;
  // With port 0 the system picks a free port at bind; getsockname then writes it into `sin`, from
  // which port_r is taken.
  if (bind(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 || listen(s, 8) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&sin), &length) != 0) {
    int err = errno;
    ::close(s);
    return fail(err);
  }
  port_r = ntohs(sin.sin_port);
  return s;
}

SOCKET accept(SOCKET listener) {
  int s;
  do {
    s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  } while (s < 0 && errno == EINTR);
  if (s < 0) return fail(errno);
  return s;
}

std::string socket_error_text(int error) {
  switch (error) {
    case WSAVERNOTSUPPORTED:
      return "Winsock version out of range";
    case WSANOTINITIALISED:
      return "Successful WSAStartup not yet performed";
    case WSAHOST_NOT_FOUND:
      return "Host not found";
    case WSATRY_AGAIN:
      return "Nonauthoritative host not found";
    case WSANO_RECOVERY:
      return "Nonrecoverable error";
    case WSANO_DATA:
      return "Valid name, no data record of requested type";
    default:
      return errno_description(error);
  }
}

}  // namespace platform
