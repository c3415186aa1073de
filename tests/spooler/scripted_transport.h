#pragma once
// An in-memory peer for the network layer: what the server says is queued up front and handed
// out `chunk` bytes per receive; what the client sends is recorded. After the script the peer
// closes (receive gives 0), or fails (-1) when `fail_at_end` is set. The server's part after a
// marker `tls_marker` is handed out only once the client has started TLS.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "spooler/message_list.h"
#include "spooler/transport.h"

namespace orv {

class ScriptedTransport : public Transport {
 public:
  static inline const std::string tls_marker = "<TLS>";
  explicit ScriptedTransport(std::string server_says = "", size_t chunk = SIZE_MAX)
      : script_(std::move(server_says)), chunk_(chunk) {}

  int start_up() override { return fail_start_up ? 10092 : 0; }
  bool resolve(const std::string& host, bool numeric) override {
    resolved.push_back(host + (numeric ? " numeric" : " by name"));
    return !fail_resolve;
  }
  int open_socket() override { return fail_socket ? -1 : 7; }
  bool connect(uint16_t port, int timeout_ms) override {
    ports.push_back(port);
    connect_timeouts.push_back(timeout_ms);
    connected = !fail_connect;
    return connected;
  }
  long send(const char* data, size_t size, int timeout_ms) override {
    send_timeouts.push_back(timeout_ms);
    if (!connected || sent.size() >= send_limit) return -1;
    size_t n = std::min(size, send_limit - sent.size());
    sent.append(data, n);
    return static_cast<long>(n);
  }
  long receive(char* buffer, size_t size, int timeout_ms) override {
    if (waiting_) waiting_();  // as a real wait would, before anything arrives
    ++receives;
    receive_timeouts.push_back(timeout_ms);
    if (!connected) return -1;
    size_t end = std::min(script_.find(tls_marker, at_), script_.size());
    if (at_ == end) return fail_at_end ? -1 : 0;
    size_t n = std::min({size, chunk_, end - at_});
    script_.copy(buffer, n, at_);
    at_ += n;
    return static_cast<long>(n);
  }
  bool input_ready(int) override {
    return connected && at_ < std::min(script_.find(tls_marker, at_), script_.size());
  }
  void close() override {
    connected = false;
    ++closes;
  }
  int last_error() const override { return 111; }
  // The upgrade is pretended: the bytes go on in the clear, and `sent_in_clear` keeps what was
  // sent before it. Server bytes not yet handed out that come before the marker are refused
  // as NetConnection refuses those it holds already, so that a dialogue does not depend on how
  // its bytes arrive.
  bool start_tls(const std::string& host, const std::string& ca_file, int,
                 std::string& error_r) override {
    if (tls_starts.empty()) sent_in_clear = sent;
    tls_starts.push_back(host + " " + ca_file);
    if (script_.compare(at_, tls_marker.size(), tls_marker) == 0) {
      at_ += tls_marker.size();
    } else if (at_ < script_.size()) {
      error_r = "TLS: " + host + " sent more than its answer before the handshake";
      return false;
    }
    if (fail_tls) error_r = "TLS: certificate of " + host + " not trusted: scripted";
    return !fail_tls;
  }
  void set_waiting_hook(std::function<void()> hook) override { waiting_ = std::move(hook); }

  std::string sent;
  std::vector<std::string> resolved;
  std::vector<uint16_t> ports;
  bool connected = false;
  bool fail_start_up = false, fail_resolve = false, fail_socket = false, fail_connect = false,
       fail_at_end = false;
  size_t send_limit = SIZE_MAX;
  int receives = 0;
  std::vector<int> connect_timeouts, send_timeouts, receive_timeouts;
  int closes = 0;
  std::vector<std::string> tls_starts;  // "HOST CAFILE" of each upgrade
  std::string sent_in_clear;            // what was sent before the first upgrade
  bool fail_tls = false;

 private:
  std::string script_;
  size_t chunk_;
  size_t at_ = 0;
  std::function<void()> waiting_;
};

// Keeps everything it is told, for the tests to read.
class RecordingMessageList : public MessageList {
 public:
  void message(std::string_view text) override { messages += text; }
  void error_report(std::string_view text) override {
    errors.emplace_back(text);
    messages += text;
  }
  void progress(int step, int steps) override { progress_calls.emplace_back(step, steps); }
  void clear_progress() override { ++progress_clears; }

  std::string messages;  // everything shown, in order
  std::vector<std::string> errors;
  std::vector<std::pair<int, int>> progress_calls;
  int progress_clears = 0;
};

}  // namespace orv
