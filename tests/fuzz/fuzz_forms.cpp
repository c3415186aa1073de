// A form letter replied to, as the reader does it: the input's first line is what the user
// types ('|' for Return), the rest the body of a "Content-Type: mailform" message followed in
// the folder by another message. The filled-in form never holds text of that next message, every
// colon of a field line is one field, and each answer fills its field as the form file writes it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "reader/compose/compose.h"
#include "reader/compose/forms.h"
#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_port.h"
#include "reader/screen/terminal_print.h"
#include "tests/fuzz/exit_throwing_front_end.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

class TypedKeys : public orv::TerminalPort {
 public:
  void put_char(char) override {}
  void request_repaint() override {}
  int read_key() override {
    if (at >= keys.size()) return -1;
    char c = keys[at++];
    return c == '|' ? '\r' : static_cast<unsigned char>(c);
  }
  bool key_waiting() override { return at < keys.size(); }
  bool set_echo(bool) override { return false; }
  std::string keys;
  size_t at = 0;
};

TypedKeys terminal;
// Made of a character the typed keys never hold, so that no answer, however edited, spells it.
constexpr std::string_view next_message_text = "TEXT#OF#THE#NEXT#MESSAGE";

void check_field_line(std::string_view line, std::string_view answer) {
  int colons = int(std::count(line.begin(), line.end(), ':'));
  auto fields = orv::form_fields(line, colons);
  ORV_FUZZ_CHECK(int(fields.size()) == colons, "a colon of a field line that is no field");
  for (const orv::FormField& field : fields) {
    std::string written = orv::filled_field(field, std::string(answer));
    ORV_FUZZ_CHECK(written.starts_with(field.prompt + ": "), "a field written without its prompt");
    size_t filled = written.size() - field.prompt.size() - 2;
    size_t width = field.width > 0 ? size_t(field.width) : 0;
    size_t expected = field.width < 1          ? answer.size() + 1
                      : answer.size() <= width ? std::max(answer.size() + 1, width)
                                               : width;
    ORV_FUZZ_CHECK(filled == expected, "an answer that does not fill its field");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv_fuzz::prepare_reader_home();
  orv::route_standard_output(&terminal);  // the terminal drops what is printed
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view typed = input.substr(0, input.find('\n'));
  std::string_view body = typed.size() < input.size() ? input.substr(typed.size() + 1) : "";
  body =
      body.substr(0, body.find('\0'));  // the folder reader stops at none, the form reader at a NUL

  for (size_t at = 0; at < body.size();) {
    size_t end = std::min(body.find('\n', at), body.size());
    std::string_view line = body.substr(at, end - at);
    if (orv::form_line_kind(line) == orv::FormLineKind::field_line)
      check_field_line(line, typed.substr(0, 100));
    at = end + 1;
  }

  orv::Reader reader;
  orv_fuzz::set_reader_home(reader);
  reader.options.editor = {"none", "none"};
  reader.options.sortby = orv::SORT_MAILBOX;  // the form stays message 1, the next message 2
  reader.screen.lines = 25;
  reader.screen.columns = 80;
  reader.screen.colours.colours_off = true;
  reader.screen.init_terminal();
  reader.screen.port = &terminal;
  const std::string folder = orv_fuzz::scratch_file("folder");
  const std::string kept = reader.options.tmpdir.expanded + "tmpmail.tmp";
  std::filesystem::remove(kept);
  orv_fuzz::write_file(folder,
                       "From f@x.example Mon Jan  4 10:00:00 1993\nFrom: f@x.example\n"
                       "Subject: form\nContent-Type: mailform\n\n" +
                           std::string(body) +
                           "\n\nFrom g@x.example Mon Jan  4 10:00:00 1993\nSubject: next\n\n" +
                           std::string(next_message_text) + "\n");
  terminal.keys = std::string(typed);
  std::erase(terminal.keys, '#');
  terminal.at = 0;
  try {
    orv::newmbox(reader, folder, false);
    reader.folder.current = 1;
    // The front end answers every About-to-Send with Cancel: the reply stays as the kept
    // message, where it can be read.
    if (reader.folder.message_count >= 1 && orv::form_reply(reader, "f@x.example", "Re: form") &&
        body.find(next_message_text) == std::string_view::npos && std::filesystem::exists(kept)) {
      std::string reply = orv_fuzz::read_file(kept);
      ORV_FUZZ_CHECK(reply.find(next_message_text) == std::string::npos,
                     "the form reply took text of the next message");
    }
  } catch (const orv_fuzz::ProgramExit&) {
  }
  reader.folder.mail_file.reset();
  reader.folder = orv::FolderState{};
  return 0;
}
