#pragma once
// The network layer under the SMTP sender and the POP3 retriever: one TCP connection, a
// buffered writer that sends "\n" as CR LF, and a line reader that turns CR LF back into "\n".
//
// open() returns an empty string on success, else the message text the caller reports.
// read_line() returns the length of the line it stored (with its "\n"), or -1 when the
// connection failed, the peer closed it or the wait ran out; after that the connection counts
// as closed, so a dialogue ends at its first lost reply.
// A line ends at CR LF or at a bare LF (servers that end lines with LF alone exist).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "spooler/message_list.h"
#include "spooler/transport.h"

namespace orv {

// "name:port" splits into name and port; a plain name keeps `default_port`. Text that is no
// valid name:port stays the host name whole.
struct HostAndPort {
  std::string host;
  uint16_t port = 0;
};
HostAndPort host_and_port(std::string_view text, uint16_t default_port);

// How long each kind of step may wait, in milliseconds.
struct NetTimeouts {
  int connect_ms = 30'000;
  int send_ms = 180'000;   // RFC 5321 4.5.3.2: a data block may take three minutes
  int reply_ms = 120'000;  // each reply and each line of a fetched message
  // The relay's answer to the end of the message text, which it may spend checking the whole
  // message (RFC 5321 4.5.3.2.6: ten minutes). Giving up early sends it a second time later.
  int final_reply_ms = 600'000;
};

class NetConnection {
 public:
  // The largest number reply_number() gives: a longer run of digits is taken as this.
  static constexpr long reply_number_limit = 999'999'999;

  NetConnection(Transport& transport, MessageList& list) : transport_(transport), list_(list) {}
  ~NetConnection() { close(); }
  NetConnection(const NetConnection&) = delete;
  NetConnection& operator=(const NetConnection&) = delete;

  // `host` may carry ":port"; otherwise `port` is used.
  std::string open(std::string_view host, uint16_t port);
  // False once closed, or once a send has failed.
  bool is_open() const { return open_ && !broken_; }
  // Turns the open connection into TLS with the host it was opened to, checking the server's
  // certificate against `ca_file` (empty: the system's trusted certificates). Empty on success,
  // else the message text, and the connection is closed. Refused when the server has sent
  // anything not yet read: bytes that came before the handshake must not count as protected.
  std::string start_tls(const std::string& ca_file);
  bool secure() const { return secure_; }

  // Appends text: each "\n" goes out as CR LF, each "\r" as CR NUL. Echoed when tracing.
  void write_text(std::string_view text);
  // Like write_text, but never echoed: for passwords.
  void write_secret(std::string_view text);
  // One byte, unchanged.
  void write_byte(char c);
  // Sends the whole output buffer; false when a send failed (the rest is dropped).
  bool flush();
  // Flushes, then reads one line. A line longer than `max` bytes comes back in pieces of `max`
  // bytes; only the last piece ends in "\n".
  // `timeout_ms` below 0: timeouts.reply_ms.
  long read_line(std::string& line_r, size_t max = 1024, int timeout_ms = -1);
  // Flushes, then hands out the received bytes as they came, CR LF and all (what read_line
  // held back first): for a protocol whose replies carry counted bytes (IMAP literals). The
  // number of bytes appended to `bytes_r` (at least one), or -1 as read_line.
  long read_raw(std::string& bytes_r, int timeout_ms = -1);
  // True when bytes from the server wait to be read, or arrive within `timeout_ms`: without
  // reading them, and without breaking the connection when none come.
  bool input_ready(int timeout_ms);
  // One reply line of a server: cut to `max` bytes (the rest of a longer line is passed over),
  // always ending in "\n". -1 as read_line.
  long read_reply_line(std::string& line_r, size_t max, int timeout_ms = -1);
  // The number in a reply line after up to 30 characters that are not digits ("250-",
  // "+OK 2 320"): 0 when there is none, at most `limit`.
  static long reply_number(std::string_view line, long limit = reply_number_limit);
  // Flushes and closes; harmless when closed.
  void close();

  // "Got winsock error code %d" for the last failure.
  std::string error_text() const;

  NetTimeouts timeouts;
  bool trace = false;  // echo what is written, and the connection steps
  bool debug = false;  // the protocol readers' diagnostics

 private:
  static constexpr size_t output_size = 5120;
  // Large enough that a fetched message comes in a few receives.
  static constexpr size_t input_size = 64 * 1024;

  void store(char c);
  void store_text(std::string_view text);

  Transport& transport_;
  MessageList& list_;
  bool open_ = false;
  bool broken_ = false;
  bool secure_ = false;
  std::string host_;  // the name the connection was opened to, which its certificate must name
  char output_[output_size];
  size_t output_count_ = 0;
  std::unique_ptr<char[]> input_ = std::make_unique<char[]>(input_size);
  size_t input_count_ = 0;
  size_t input_pos_ = 0;
  bool pending_cr_ = false;
};

}  // namespace orv
