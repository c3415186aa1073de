#pragma once
// A scratch home for the message-operation tests: a folder directory, a temp directory, keys
// typed from a script into a recording terminal, the leaving questions answered from a list,
// and the program's end turned into an exception the test can catch.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reader/commands/reader_front_end.h"
#include "reader/core/exitprog.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/core/sort.h"
#include "reader/screen/terminal_port.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"
#include "tests/reader/core/folder_fixture.h"

namespace orv {

// Thrown by the end-of-program hook, so that a test sees which exit was taken.
struct ProgramEnded {
  int code;
};

class ScriptedTerminal : public TerminalPort {
 public:
  void put_char(char c) override { output += c; }
  void request_repaint() override {}
  int read_key() override {
    if (before_key) before_key();
    if (keys.empty()) return -1;
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  bool key_waiting() override { return !keys.empty(); }
  bool set_echo(bool) override { return false; }

  void type(std::string_view text) {
    for (char c : text) keys.push_back(static_cast<unsigned char>(c));
  }

  std::deque<int> keys;
  std::string output;
  std::function<void()> before_key;  // runs before every key is taken
};

// The reader's own front end, with the leaving questions answered from a list (and recorded)
// and the program's end thrown.
class OpsFrontEnd : public ReaderFrontEnd {
 public:
  int ask_yes_no(std::string_view template_name, std::string_view question) override {
    asked.push_back(std::string(template_name) + ": " + std::string(question));
    if (answers.empty()) return 'n';
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  void program_ending(int code) override { throw ProgramEnded{code}; }

  std::vector<std::string> asked;
  std::vector<int> answers;
};

class OpsFixture : public FolderFixture {
 protected:
  void SetUp() override {
    FolderFixture::SetUp();
    reader.options.maildir.expanded = dir.path() + "/folders";
    std::filesystem::create_directories(reader.options.maildir.expanded);
    reader.options.receivedmail.expanded = dir.path() + "/folders/received";
    reader.options.sentmail.expanded = dir.path() + "/folders/sent";
    reader.options.userlevel = 1;  // no folder listing before the prompt unless a test asks for it
    reader.options.sortby = SORT_MAILBOX;
    // The terminal is the reader's window: its screen's port and where standard output goes.
    previous_port_ = reader.screen.port;
    reader.screen.port = &terminal;
    previous_route_ = route_standard_output(&terminal);
    reader.front = &front_;
    reader.screen.clear_error();
  }
  void TearDown() override {
    reader.screen.port = previous_port_;
    route_standard_output(previous_route_);
    reader.front = nullptr;
    FolderFixture::TearDown();
  }

  std::vector<std::string>& asked() { return front_.asked; }
  std::vector<int>& answers() { return front_.answers; }

  // Writes `bytes` as a folder and opens it.
  std::string open_folder(const std::string& name, const std::string& bytes) {
    std::string path = write_folder(name, bytes);
    newmbox(reader, path, false);
    return path;
  }

  ScriptedTerminal terminal;

 private:
  OpsFrontEnd front_;
  TerminalPort* previous_port_ = nullptr;
  TerminalPort* previous_route_ = nullptr;
};

// A folder of plain messages "From a@b ..." with the given subjects, one body line each.
inline std::string simple_folder(const std::vector<std::string>& subjects,
                                 const std::string& extra_header = "") {
  std::string out;
  int day = 1;
  for (const auto& s : subjects) {
    char from_line[80];
    std::snprintf(from_line, sizeof from_line,
                  "From sender%d@example.com Mon Jan %2d 10:00:00 1993\n", day, (day - 1) % 28 + 1);
    out += from_line;
    out += "From: Sender " + std::to_string(day) + " <sender" + std::to_string(day) +
           "@example.com>\n";
    out += "Subject: " + s + "\n" + extra_header + "\n";
    out += "Body of " + s + "\n";
    ++day;
  }
  return out;
}

// A folder of `count` messages in every shape the copy meets, the same for the same seed: From_
// and 0x01 separators, LF and CR LF lines, old Status lines, headers running into the body,
// lines longer than 511 characters, separator-like and empty body lines, message sizes from a
// few lines to many kilobytes.
inline std::string varied_folder(int count, uint32_t seed) {
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  std::string out;
  for (int i = 0; i < count; ++i) {
    const char* end = next(4) == 0 ? "\r\n" : "\n";
    bool control_a = next(5) == 0;
    char from_line[80];
    std::snprintf(from_line, sizeof from_line, "From s%d@example.com Mon Jan %2d 10:00:00 1993", i,
                  i % 28 + 1);
    out += control_a ? "\x01\x01" : from_line;
    out += end;
    out += "From: Sender " + std::to_string(i) + " <s" + std::to_string(i) + "@example.com>" + end;
    if (next(3) == 0)
      out += std::string("Status: ") + (next(2) ? "RO" : "O") + end + "  folded" + end;
    out += "Subject: message " + std::to_string(i) + end;
    if (next(6) != 0) out += end;  // else the header runs into the body
    int lines = int(next(4) == 0 ? next(400) : next(30));
    for (int l = 0; l < lines; ++l) {
      switch (next(12)) {
        case 0:
          out += std::string(next(1200), char('a' + next(26)));
          break;
        case 1:
          out += "From the body " + std::to_string(l);
          break;
        case 2:
          out += ">From quoted";
          break;
        case 3:
          out += "-- dash";
          break;
        case 4:
          break;
        case 5:
          out += "carriage\rinside";
          break;
        default:
          out += "body line " + std::to_string(l) + " of message " + std::to_string(i);
      }
      out += next(8) == 0 ? "\r\n" : end;
    }
    if (control_a) out += std::string("\x01\x01") + end;
  }
  return out;
}

}  // namespace orv
