/*
 * Carries one dialogue over a Transport: what is written gathers in output_ until flush(), and
 * what arrives waits in input_ for the two readers. read_line() and read_raw() flush first, so a
 * request has left before its reply is awaited, and they share input_pos_ and pending_cr_, so a
 * caller can switch between them without losing a byte. A failed send or receive sets broken_,
 * which keeps is_open() false until the next successful open(); close() must still run then to
 * release the transport.
 */
#include "spooler/net_connection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/net/host_port.h"
#include "platform/net/winsock.h"

namespace orv {

HostAndPort host_and_port(std::string_view text, uint16_t default_port) {
  HostAndPort out{std::string(text), default_port};
  std::string name;
  int port = 0;
  if (platform::split_host_port(text, default_port, name, port)) {
    out.host = name;
    out.port = static_cast<uint16_t>(port);
  }
  return out;
}

std::string NetConnection::open(std::string_view host_text, uint16_t port) {
  // An object can be opened again: what a working earlier connection still had buffered is sent
  // before the new one begins.
  close();
  if (int code = transport_.start_up(); code != 0)
    return message_printf("Could not startup winsock.dll\nError code %d\n", code);
  HostAndPort where = host_and_port(host_text, port);
  if (trace) list_.message(message_printf("Call gethostbyname(%s)\n", where.host.c_str()));
  bool numeric = !where.host.empty() && std::isdigit(static_cast<unsigned char>(where.host[0]));
  if (numeric)
    list_.message(message_printf("Looking up numeric address '%s'\n", where.host.c_str()));
  if (!transport_.resolve(where.host, numeric)) {
    // Built before the transport is closed, so that error_text() reads the error of the failed
    // lookup.
    std::string text = message_printf("\nnet_connect %s: unknown host\nerror: %s\n",
                                      where.host.c_str(), error_text().c_str());
    transport_.close();
    return text;
  }
  if (trace) list_.message("Socket()\n");
  int handle = transport_.open_socket();
  if (handle < 0) {
    std::string text = message_printf("\nnet_connect socket error (%s)\n", error_text().c_str());
    transport_.close();
    return text;
  }
  if (trace) list_.message(message_printf("connect(%d)\n", handle));
  if (!transport_.connect(where.port, timeouts.connect_ms)) {
    std::string text = message_printf("\nnet_connect connect error(%s)", error_text().c_str());
    transport_.close();
    return text;
  }
  // Set only here, so the failures above close the transport themselves: with open_ false, close()
  // would leave it alone.
  open_ = true;
  broken_ = false;
  secure_ = false;
  host_ = where.host;
  output_count_ = 0;
  input_count_ = input_pos_ = 0;
  pending_cr_ = false;
  return {};
}

void NetConnection::store(char c) {
  output_[output_count_++] = c;
  // The buffer holds 5120 bytes and is emptied once the 5119th is in, so the write above stays in
  // bounds. flush() resets the count even when sending fails, so this holds on a broken connection
  // too.
  if (output_count_ > output_size - 2) flush();
}

void NetConnection::store_text(std::string_view text) {
  for (char c : text) {
    // Callers pass bare "\n" line ends: "a\r\n" would go out as a, CR, NUL, CR, LF.
    if (c == '\n') {
      store('\r');
      store('\n');
    } else if (c == '\r') {
      store('\r');
      store('\0');
    } else {
      store(c);
    }
  }
}

void NetConnection::write_text(std::string_view text) {
  if (trace) list_.message(text);
  store_text(text);
}

void NetConnection::write_secret(std::string_view text) { store_text(text); }

void NetConnection::write_byte(char c) {
  if (trace) list_.message(std::string_view(&c, 1));
  store(c);
}

bool NetConnection::flush() {
  size_t sent = 0;
  while (is_open() && sent < output_count_) {
    // A send may take part of the data, so the rest is offered again from `sent`. A result of 0
    // counts as a failure, which also keeps the loop from spinning.
    long n = transport_.send(output_ + sent, output_count_ - sent, timeouts.send_ms);
    if (n <= 0) {
      broken_ = true;
      break;
    }
    sent += static_cast<size_t>(n);
  }
  output_count_ = 0;
  return is_open();
}

long NetConnection::read_line(std::string& line_r, size_t max, int timeout_ms) {
  flush();
  line_r.clear();
  if (!is_open()) return -1;
  if (timeout_ms < 0) timeout_ms = timeouts.reply_ms;
  for (;;) {
    // With max 4, "abcdef" CR LF comes back as "abcd" and then "ef\n". A line of exactly max bytes
    // is followed by a piece that is "\n" alone.
    if (line_r.size() >= max) return static_cast<long>(line_r.size());
    if (input_pos_ == input_count_) {
      long got = transport_.receive(input_.get(), input_size, timeout_ms);
      if (got <= 0) {
        broken_ = true;
        return -1;
      }
      input_count_ = static_cast<size_t>(got);
      input_pos_ = 0;
    }
    // The byte after a CR decides what the CR was: before "\n" it is dropped as part of the line
    // end, otherwise it is text. The flag is a member because the two bytes may come in separate
    // receives. For a, CR, CR, LF the first CR is kept and the second waits in turn, which gives
    // "a\r\n".
    if (pending_cr_) {
      char c = input_[input_pos_++];
      pending_cr_ = false;
      if (c == '\n') break;
      line_r += '\r';
      if (c == '\r') {
        pending_cr_ = true;
        continue;
      }
      line_r += c;
      continue;
    }
    // The run of ordinary bytes up to the next line end, in one piece.
    const char* start = input_.get() + input_pos_;
    const char* end = start + std::min(input_count_ - input_pos_, max - line_r.size());
    const char* stop = start;
    while (stop != end && *stop != '\n' && *stop != '\r') ++stop;
    line_r.append(start, stop);
    input_pos_ += static_cast<size_t>(stop - start);
    // The buffer ran out or the piece reached max; the top of the loop tells which.
    if (stop == end) continue;
    ++input_pos_;
    if (*stop == '\n') break;
    pending_cr_ = true;
  }
  line_r += '\n';
  return static_cast<long>(line_r.size());
}

// Nothing is flushed here, so a request still in output_ must be flushed before waiting for its
// answer.
bool NetConnection::input_ready(int timeout_ms) {
  if (!is_open()) return false;
  if (pending_cr_ || input_pos_ != input_count_) return true;
  return transport_.input_ready(timeout_ms);
}

long NetConnection::read_raw(std::string& bytes_r, int timeout_ms) {
  flush();
  if (!is_open()) return -1;
  if (timeout_ms < 0) timeout_ms = timeouts.reply_ms;
  size_t before = bytes_r.size();
  // read_line() already took this CR out of input_, so it goes ahead of the buffered bytes.
  if (pending_cr_) {
    pending_cr_ = false;
    bytes_r += '\r';
  }
  if (input_pos_ == input_count_) {
    if (bytes_r.size() > before) return static_cast<long>(bytes_r.size() - before);
    // Straight into the caller's string, in large pieces: a fetch of many messages is mostly
    // literal bytes.
    constexpr size_t piece = 64u << 10;
    bytes_r.resize(before + piece);
    long got = transport_.receive(bytes_r.data() + before, piece, timeout_ms);
    bytes_r.resize(before + static_cast<size_t>(got > 0 ? got : 0));
    if (got <= 0) {
      broken_ = true;
      return -1;
    }
    return got;
  }
  bytes_r.append(input_.get() + input_pos_, input_count_ - input_pos_);
  input_pos_ = input_count_;
  return static_cast<long>(bytes_r.size() - before);
}

// `max` must be at least 1, since back() needs a byte. With max 518, a line of 600 bytes is stored
// as its first 518 and a "\n", so the result is 519; the other 82 are read into `tail` and
// dropped.
long NetConnection::read_reply_line(std::string& line_r, size_t max, int timeout_ms) {
  if (read_line(line_r, max, timeout_ms) < 0) return -1;
  if (line_r.back() != '\n') {
    std::string tail = line_r;
    while (tail.back() != '\n') {
      if (read_line(tail, max, timeout_ms) < 0) return -1;
    }
    line_r += '\n';
  }
  return static_cast<long>(line_r.size());
}

long NetConnection::reply_number(std::string_view line, long limit) {
  size_t i = 0;
  while (i < line.size() && i < 30 && !std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  long n = 0;
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
    int digit = line[i] - '0';
    // Tested before multiplying, so n cannot overflow. With limit 999, "1000" reaches n = 100 and
    // digit 0; 100 is more than 999 / 10 = 99, so 999 is returned.
    if (n > (limit - digit) / 10) return limit;
    n = n * 10 + digit;
  }
  return n;
}

std::string NetConnection::start_tls(const std::string& ca_file) {
  flush();
  std::string failure;
  if (!is_open()) {
    failure = "TLS: the connection to " + host_ + " was lost";
  } else if (input_pos_ != input_count_ || pending_cr_) {
    failure = "TLS: " + host_ + " sent more than its answer before the handshake";
  } else if (trace) {
    list_.message(message_printf("TLS handshake with %s\n", host_.c_str()));
  }
  if (failure.empty() && transport_.start_tls(host_, ca_file, timeouts.connect_ms, failure)) {
    secure_ = true;
    return {};
  }
  // Every failure ends here, so a caller cannot carry on in plain text after a refused handshake.
  close();
  return failure;
}

void NetConnection::close() {
  // Tests open_ and not is_open(): a broken connection still has a transport to close, while
  // flush() then sends nothing.
  if (open_) {
    flush();
    transport_.close();
    open_ = false;
  }
  secure_ = false;
}

std::string NetConnection::error_text() const {
  return platform::WSAErrorText(transport_.last_error());
}

}  // namespace orv
