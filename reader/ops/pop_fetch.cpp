/*
 * Brings new mail into a mailbox by running pop3 as a child process, once a server and a password
 * are known. Missing settings are asked for first, then the TLS choice is read, and only then is
 * the command line built. The child reports by two routes, its exit status and an error file, and
 * both are folded into the one result. A quiet run returns before the error file is looked at.
 */
#include "reader/ops/pop_fetch.h"

#include <string_view>
#include <vector>

#include "common/mail_security.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/core/reader.h"
#include "reader/ops/pop_setup.h"
#include "reader/ops/run_command.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

// pop3's error report, in the reader's own temporary directory (never the current one).
std::string error_file(const Options& o) { return o.tmpdir.expanded + "pop.err"; }
constexpr const char* star_line = "\n\n*****************************************";

// Writes `text` on the terminal, its line ends as the reader's screen takes them ("\n\r").
void print_lines(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += '\r';
  }
  // The text is passed as an argument and not as the format, so a % in pop3's report prints as it
  // stands.
  terminal_printf("%s", out.c_str());
}

std::string pop3_program(const ReaderPaths& paths) {
  // Separators at the end are dropped first, so that "\orv\bin\" and "\orv\bin" both give
  // "\orv\bin\pop3".
  std::string dir = paths.bin_dir;
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return platform::native_path(dir + "\\pop3");
}

// Shows pop3's error file and removes it; false when there was none.
bool show_error_file(const Options& o) {
  std::string text;
  if (!platform::read_plain_file(error_file(o), text)) return false;
  print_lines(star_line);
  print_lines("\n\nPop returned the following error message:\n\n");
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line(text.data() + pos, (nl == std::string::npos ? text.size() : nl) - pos);
    // print_lines adds its own carriage return after the newline, so the one of a CR LF pair is
    // cut here.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    print_lines(std::string(line) + "\n");
    // A last line without a newline runs to the end of the text, and pos then equals the size,
    // which ends the loop.
    pos = nl == std::string::npos ? text.size() : nl + 1;
  }
  print_lines(star_line);
  platform::remove_file(error_file(o));
  return true;
}

}  // namespace

int fetch_mail_with_pop(Reader& reader, const std::string& mailbox, bool quiet) {
  if (reader.options.popserver.empty()) {
    pop_setup(reader);
    if (reader.options.popserver.empty() || reader.pop_password.empty()) {
      reader.screen.set_error("POP Setup Aborted!");
      return 0;
    }
  }
  if (reader.pop_password.empty() &&
      (get_pop_password(reader) != 0 || reader.pop_password.empty())) {
    reader.screen.set_error("POP Setup Aborted!");
    return 0;
  }
  // TLS for the POP server, as the profile chooses it for the spooler too.
  MailSecuritySettings security;
  std::string problem;
  // Any result but 1 stops the fetch before pop3 is started, with `problem` as the message.
  if (read_mail_security(reader.paths.user_name, security, problem) != 1) {
    reader.screen.set_error(problem);
    return 1;
  }
  if (!quiet) reader.screen.put_line(reader.screen.lines - 4, 0, "Using POP to look for new mail");

  std::vector<std::string> words = {pop3_program(reader.paths), "-u" + reader.paths.user_name,
                                    "-d"};
  for (std::string& option : pop3_security_options(security)) words.push_back(std::move(option));
  words.push_back(platform::native_path(mailbox));
  words.push_back(reader.options.popserver);
  int exit_status = -1;
  platform::remove_file(
      error_file(reader.options));  // one left by an earlier quiet fetch is not this one's
  int result = run_program(reader.screen, words,
                           {"POP3_PASSWORD=" + reader.pop_password,
                            "POP3_ERROR_FILE=" + platform::native_path(error_file(reader.options))},
                           exit_status);
  // A failed start keeps its own code. After a good start the child's status counts, and an
  // unknown one (-1) becomes 1 so that it is not taken for success.
  if (result == 0) result = exit_status < 0 ? 1 : exit_status;
  if (result != 0 && !quiet)
    print_lines("\nPop returned status code " + std::to_string(result) + ".\n");
  // Leaving here also skips the wait for a key below, which would hold up a quiet run.
  if (quiet) return result;
  // An error file makes the result 1 even when pop3 ended with status 0.
  if (show_error_file(reader.options)) result = 1;
  if (result != 0) {
    print_lines("\n\nPress any key to return to ORV from pop: ");
    reader.screen.read_key();
  }
  return result;
}

void fetch_pending_mail(Reader& reader) {
  fetch_mail_with_pop(reader, reader.paths.incoming_mailbox, reader.startup_flags.zero_exit > 0);
}

}  // namespace orv
