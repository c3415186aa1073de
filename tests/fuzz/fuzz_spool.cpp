// The spool hand-off, written then read: a hand-off line (the input up to its first NUL, after
// the program name, spool directory and message file) is queued, and the control file it
// writes must hold only its own lines: one R line per recipient named, nothing a recipient
// could smuggle in. Then the next part of the input as a recipients file, and the rest as a
// control file read by the spooler's queue.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/spool_entry.h"
#include "common/spool_names.h"
#include "common/spool_queue.h"
#include "common/spool_words.h"
#include "common/spool_writer.h"
#include "platform/fs/dos_path.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orv;  // the spool queue's units

namespace {

std::string fresh_dir(const char* name) {
  std::string dir = orv_fuzz::scratch_file(name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string_view next_part(std::string_view& rest) {
  size_t nul = rest.find('\0');
  std::string_view part = rest.substr(0, nul);
  rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  return part;
}

// The hand-off's file name is a DOS-style path ("\\tmp\\x" names /tmp/x), so compare files, not
// spellings.
bool names_file(const std::string& dos_path, const std::string& file) {
  std::error_code ignored;
  return std::filesystem::equivalent(platform::native_path(dos_path), file, ignored);
}

void hand_off(std::string_view words_given, const std::string& recipients_file) {
  const std::string dir = fresh_dir("spool");
  const std::string message = orv_fuzz::scratch_file("message");
  orv_fuzz::write_file(message, "Subject: x\n\nbody\n");
  std::string line = "spool -s " + dir + " " + message + " " + std::string(words_given);

  std::vector<std::string> words = spool_split_words(line);
  for (const std::string& w : words)
    ORV_FUZZ_CHECK(w.find_first_of("\r\n") == std::string::npos, "a word holds a line end");
  // spool -s DIR MESSAGE relay sender recipients...
  size_t expected = 0;
  if (words.size() > 6 && words[6][0] == '-') {
    // A recipients file other than the input's own would make the result depend on what lies
    // around the run (a log file in the working directory): not this input's to test.
    if (!names_file(words[6].substr(1), recipients_file)) return;
    std::vector<std::string> listed;
    spool_read_recipients_file(recipients_file, listed);
    expected = listed.size();
  } else if (words.size() > 6) {
    expected = words.size() - 6;
  }

  if (spool_queue_message(line, dir, [](const std::string&) {}) != SpoolStatus::queued) return;
  ORV_FUZZ_CHECK(expected > 0, "a message was queued without recipients");
  std::string control;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name[0] == 'C' || name[0] == 'c') control = orv_fuzz::read_file(e.path().string());
  }
  size_t r_lines = 0, lines = 0;
  for (size_t at = 0; at < control.size(); ++lines) {
    size_t end = control.find('\n', at);
    ORV_FUZZ_CHECK(end != std::string::npos, "a control file line without its end");
    char type = control[at];
    ORV_FUZZ_CHECK(type == 'T' || type == 'A' || type == 'F' || type == 'R',
                   "a control line of no known type");
    if (type == 'R') ++r_lines;
    at = end + 1;
  }
  ORV_FUZZ_CHECK(lines == 3 + r_lines, "a control file without its T, A and F lines");
  ORV_FUZZ_CHECK(r_lines == expected, "the control file names other recipients than were given");

  SpoolQueue queue;
  queue.scan(
      dir, [](const std::string&) { orv_fuzz::fail("the spooler refused a queued control file"); });
  ORV_FUZZ_CHECK(queue.entries().size() == 1, "the queued message is not in the queue");
  std::vector<std::string> sending;
  ORV_FUZZ_CHECK(spool_sending_words(dir, queue.head()->sequence, sending) == 0,
                 "no sending words");
  ORV_FUZZ_CHECK(sending.size() == 4 + expected,
                 "the sender gets other recipients than were given");
}

void control_file(std::string_view bytes) {
  const std::string dir = fresh_dir("queue");
  orv_fuzz::write_file(spool_control_name(dir, 1), bytes);
  orv_fuzz::write_file(spool_data_name(dir, 1), "Subject: x\n\nbody\n");
  SpoolQueue queue;
  queue.scan(dir, [](const std::string&) {});
  std::vector<std::string> words;
  spool_sending_words(dir, 1, words);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv_fuzz::isolate_environment();
  unsetenv("SPOOL");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view words = next_part(rest);
  std::string_view recipients = next_part(rest);
  const std::string recipients_file = orv_fuzz::scratch_file("rcpts");
  orv_fuzz::write_file(recipients_file, recipients);
  // "@RCPTS" names the recipients file, as the composer's "-FILE" does.
  std::string given(words);
  for (size_t at; (at = given.find("@RCPTS")) != std::string::npos;)
    given.replace(at, 6, recipients_file);
  hand_off(given, recipients_file);
  control_file(rest);
  return 0;
}
