#pragma once
// An in-memory peer for the network layer: what the server says is queued up front and handed
// out `chunk` bytes per receive; what the client sends is recorded. After the script the peer
// closes (receive gives 0), or fails (-1) when `fail_at_end` is set.

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "spooler/message_list.h"
#include "spooler/transport.h"

class ScriptedTransport : public Transport {
 public:
  explicit ScriptedTransport(std::string server_says = "", size_t chunk = SIZE_MAX)
      : script_(std::move(server_says)), chunk_(chunk) {}

  int start_up() override { return fail_start_up ? 10092 : 0; }
  bool resolve(const std::string& host, bool numeric) override {
    resolved.push_back(host + (numeric ? " numeric" : " by name"));
    return !fail_resolve;
  }
  int open_socket() override { return fail_socket ? -1 : 7; }
  bool connect(uint16_t port) override {
    ports.push_back(port);
    connected = !fail_connect;
    return connected;
  }
  long send(const char* data, size_t size) override {
    if (!connected || sent.size() >= send_limit) return -1;
    size_t n = std::min(size, send_limit - sent.size());
    sent.append(data, n);
    return static_cast<long>(n);
  }
  long receive(char* buffer, size_t size) override {
    ++receives;
    if (!connected) return -1;
    if (at_ == script_.size()) return fail_at_end ? -1 : 0;
    size_t n = std::min({size, chunk_, script_.size() - at_});
    script_.copy(buffer, n, at_);
    at_ += n;
    return static_cast<long>(n);
  }
  void close() override {
    connected = false;
    ++closes;
  }
  int last_error() const override { return 111; }

  std::string sent;
  std::vector<std::string> resolved;
  std::vector<uint16_t> ports;
  bool connected = false;
  bool fail_start_up = false, fail_resolve = false, fail_socket = false, fail_connect = false,
       fail_at_end = false;
  size_t send_limit = SIZE_MAX;
  int receives = 0;
  int closes = 0;

 private:
  std::string script_;
  size_t chunk_;
  size_t at_ = 0;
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
