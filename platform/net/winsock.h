#pragma once
// Blocking TCP sockets behind the Winsock 1.1 calls the spooler makes.
//
// Contract: calls that return int give 0 (or a byte count) on success and SOCKET_ERROR on
// failure; socket() and accept() give INVALID_SOCKET; the bool calls give false. After a
// failure WSAGetLastError() tells why: an errno number, or one of the WSA numbers below for
// what errno has no number for (host lookups, start-up). socket_error_text() gives its text.
// Start-up and clean-up are counted: socket() fails with WSANOTINITIALISED unless WSAStartup
// has been called more often than WSACleanup.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

// The system's own text for an error number of this layer: strerror for the errno values, the
// resolver's words for the lookup errors ("Connection refused", "Host not found").
std::string WSAErrorText(int error);

inline constexpr int kWinsockVersion11 = 0x0101;  // low byte major, high byte minor

struct WsaData {
  int version = 0;
  int high_version = 0;
  std::string description;
  std::string system_status;
};

enum class AddressFamily { kInternet, kInternet6 };

struct HostEntry {
  std::string name;  // the official name
  AddressFamily family = AddressFamily::kInternet;
  std::vector<std::string> addresses;  // raw bytes in network order: 4 (or 16) each
};

struct SocketAddress {
  AddressFamily family = AddressFamily::kInternet;
  std::string address;  // raw bytes in network order, as in HostEntry
  int port = 0;         // in host order
};

// 0, or WSAVERNOTSUPPORTED for a version below 1.1 (returned, not only kept for
// WSAGetLastError, as Winsock does).
int WSAStartup(int version_requested, WsaData& data_r);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// Internet addresses first; IPv6 ones only when a name has none.
bool gethostbyname(std::string_view name, HostEntry& host_r);
// A dotted address ("a.b.c.d", or the short forms "a.b.c", "a.b", "a") to its 4 bytes.
bool inet_addr(std::string_view dotted, std::string& address_r);
// The port of a service ("smtp", "pop3") for a protocol ("tcp"); false when unknown.
bool getservbyname(std::string_view service, std::string_view protocol, int& port_r);

// A stream socket, with TCP_NODELAY: its users speak command and reply.
SOCKET socket(AddressFamily family);
int connect(SOCKET s, const SocketAddress& to);
// Sends all `length` bytes before it returns (a peer that has gone is an error, not a signal).
int send(SOCKET s, const void* data, int length);
// Up to `length` bytes; 0 when the peer has closed the connection.
int recv(SOCKET s, void* buffer, int length);
int closesocket(SOCKET s);

// Waits for received data at most `milliseconds` (0: for ever); recv then fails with EAGAIN.
int set_receive_timeout(SOCKET s, int milliseconds);

// For waits that must stay short (a caller that keeps its windows alive between them):
// connect_start begins a connection without waiting for it (0 connected at once, 1 under way,
// SOCKET_ERROR); once wait_socket says the socket can be written, connect_result gives its
// outcome (0 or SOCKET_ERROR). wait_socket: 1 when `s` can be read (or written), 0 when
// `milliseconds` ran out first, SOCKET_ERROR. send_some takes what the stack takes now without
// waiting (0 when nothing fits), or SOCKET_ERROR.
int connect_start(SOCKET s, const SocketAddress& to);
int connect_result(SOCKET s);
int wait_socket(SOCKET s, bool for_write, int milliseconds);
int send_some(SOCKET s, const void* data, int length);

// A local peer for tests and tools: a listening socket on 127.0.0.1 (port 0 picks a free one,
// told in `port_r`), and the next connection made to it.
SOCKET listen_loopback(int port, int& port_r);
SOCKET accept(SOCKET listener);

// "Connection refused", "Host not found", ...: the text of a WSAGetLastError() number.
std::string socket_error_text(int error);

}  // namespace platform
