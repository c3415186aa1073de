#pragma once
// A terminal port for tests: records every character written and hands out scripted keys
// (-1 once they run out, like a window whose message loop has ended).

#include <deque>
#include <string>

#include "reader/screen/terminal_port.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

namespace orv {

// What a recording port stands for: a screen's port only, or also the window the process's
// standard output goes to (terminal_print.h), as the reader's own terminal window is.
enum class PortOutput { screen_only, screen_and_standard_output };

class RecordingPort : public TerminalPort {
 public:
  // The port of `screen` (and, as `shown` says, of the standard output) while it lives.
  explicit RecordingPort(TextScreen& screen, PortOutput shown = PortOutput::screen_only)
      : screen_(&screen), previous_(screen.port) {
    screen.port = this;
    if (shown == PortOutput::screen_and_standard_output) {
      routes_standard_output_ = true;
      previous_route_ = route_standard_output(this);
    }
  }
  ~RecordingPort() override {
    screen_->port = previous_;
    if (routes_standard_output_) route_standard_output(previous_route_);
  }

  void put_char(char c) override { output += c; }
  void request_repaint() override { ++repaints; }
  int read_key() override {
    ++keys_read;
    if (keys.empty()) return -1;
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  bool key_waiting() override { return !keys.empty(); }
  bool key_ready() override { return !keys.empty(); }
  bool set_echo(bool on) override {
    bool was = echo;
    echo = on;
    return was;
  }
  void type(const std::string& text) {
    for (char c : text) keys.push_back(static_cast<unsigned char>(c));
  }
  std::string take() {
    std::string out;
    out.swap(output);
    return out;
  }

  std::string output;
  std::deque<int> keys;
  int repaints = 0;
  int keys_read = 0;
  bool echo = false;

 private:
  TextScreen* screen_ = nullptr;
  TerminalPort* previous_;
  bool routes_standard_output_ = false;
  TerminalPort* previous_route_ = nullptr;
};

}  // namespace orv
