#pragma once
// A reader on a scratch home for the index, dispatcher and pager tests: user "joe", a temp
// directory, a 25 x 80 screen buffer standing in for the terminal window with keys queued by
// the test, and a front end that records what the core asks of it.

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/core/front_end.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/core/weed.h"
#include "reader/screen/colours.h"
#include "reader/screen/screen_buffer.h"
#include "reader/screen/terminal_port.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"
#include "tests/reader/core/folder_fixture.h"
#include "tests/support/test_support.h"

namespace orv {

// Keys come from the queue; when it runs dry the screen is noted and input ends (-1).
class QueuedTerminal : public TerminalPort, public ScreenBufferClient {
 public:
  QueuedTerminal() : buffer(Rect{0, 0, 80 * 8 + 6, 25 * 8 + 6}, this) {
    buffer.set_font(CellFont{});
    buffer.clear();
  }
  void put_char(char c) override { buffer.put_char(c); }
  void request_repaint() override {}
  int read_key() override {
    screens.push_back(screen_text());
    if (keys.empty()) return -1;
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  bool key_waiting() override { return !keys.empty(); }
  bool key_ready() override { return !keys.empty(); }
  bool set_echo(bool on) override { return buffer.set_echo(on); }
  void invalidate(const Rect&, bool) override {}

  void type(std::string_view text) {
    for (char c : text) keys.push_back(static_cast<unsigned char>(c));
  }
  std::string row(int r) const {
    std::string s(buffer.row_text(r));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::string screen_text() const {
    std::string s;
    for (int r = 0; r < buffer.rows(); ++r) s += row(r) + "\n";
    return s;
  }
  // The last row that holds text when the screen was taken: where the prompts are.
  static std::string last_line(const std::string& screen) {
    std::string out, line;
    for (char c : screen) {
      if (c == '\n') {
        if (!line.empty()) out = line;
        line.clear();
      } else {
        line += c;
      }
    }
    return out;
  }

  ScreenBuffer buffer;
  std::deque<int> keys;
  std::vector<std::string> screens;  // the screen at each key read
};

struct RecordingFrontEnd : FrontEnd {
  void screen_hook(std::string_view title, int code) override {
    hooks.push_back(std::string(title) + "/" + std::to_string(code));
  }
  void set_caption(std::string_view c) override { caption = c; }
  void set_terminal_caption(std::string_view c) override { terminal_caption = c; }
  void repaint_index() override { ++repaints; }
  int ask_multimedia() override {
    questions.push_back("QUERYBOX");
    return multimedia;
  }
  int ask_pgp() override {
    questions.push_back("PGPBOX");
    return pgp;
  }
  int ask_pem() override {
    questions.push_back("PEMBOX");
    return pem;
  }
  int view_with_mime_viewer(const std::string& file) override {
    viewed.push_back(file);
    viewed_text = orv_test::read_file(platform_path(file));
    return 1;
  }
  static std::string platform_path(std::string p) {
    for (char& c : p)
      if (c == '\\') c = '/';
    return p;
  }

  std::vector<std::string> hooks, questions, viewed;
  std::string caption, terminal_caption, viewed_text;
  int repaints = 0;
  int multimedia = 0, pgp = 0, pem = 0;
};

class ScreenFixture : public FolderFixture {
 protected:
  void SetUp() override {
    FolderFixture::SetUp();
    load_default_weeds(reader.options.weedout);
    reader.version_string = "IBM-PC Windows v1 PL0";
    reader.screen.lines = 25;
    reader.screen.columns = 80;
    reader.screen.colours.colours_off = true;
    reader.screen.init_terminal();
    reader.screen.clear_error();
    // The terminal window's part: the screen draws here, and so does the standard output.
    reader.screen.port = &terminal;
    previous_route = route_standard_output(&terminal);
    reader.front = &front;
  }
  void TearDown() override {
    route_standard_output(previous_route);
    FolderFixture::TearDown();
  }
  void open(const std::string& path) { newmbox(reader, path, false); }

  QueuedTerminal terminal;
  RecordingFrontEnd front;
  TerminalPort* previous_route = nullptr;
};

// A small folder: message i has subject "Subject i" and `body_lines` body lines.
inline std::string make_message(int i, int body_lines = 2, const std::string& extra = "") {
  std::string m = "From sender" + std::to_string(i) + "@example.com Wed Feb  9 15:44:05 2000\n";
  m += "From: Sender " + std::to_string(i) + " <sender" + std::to_string(i) + "@example.com>\n";
  m += "To: joe@example.com\nSubject: Subject " + std::to_string(i) + "\n";
  m += "Date: Wed, 9 Feb 2000 15:44:05 -0500\n";
  if (!extra.empty()) m += extra + "\n";
  m += "\n";
  for (int l = 1; l <= body_lines; ++l) m += "Body line " + std::to_string(l) + "\n";
  return m;
}

inline std::string make_folder(int count, int body_lines = 2) {
  std::string f;
  for (int i = 1; i <= count; ++i) f += make_message(i, body_lines);
  return f;
}

}  // namespace orv
