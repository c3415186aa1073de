#include "reader/compose/compose.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/body_charset.h"
#include "common/spool_writer.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/fs/home_directory.h"
#include "platform/fs/mailbox_lock.h"
#include "platform/net/host_port.h"
#include "platform/process/shell_command.h"
#include "platform/text/locale_charset.h"
#include "platform/text/quoted_printable.h"
#include "platform/text/utf8.h"
#include "reader/compose/address_expansion.h"
#include "reader/compose/aliasdb.h"
#include "reader/compose/forward_part.h"
#include "reader/compose/hand_off.h"
#include "reader/compose/header_editor.h"
#include "reader/compose/mime_body.h"
#include "reader/compose/mkhdrs.h"
#include "reader/compose/openpgp_mime.h"
#include "reader/compose/openpgp_send.h"
#include "reader/compose/recipients.h"
#include "reader/config/options.h"
#include "reader/core/address_tail.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/message_key.h"
#include "reader/core/openpgp_structure.h"
#include "reader/core/paths.h"
#include "reader/ops/address_words.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/file_checks.h"
#include "reader/ops/file_copy.h"
#include "reader/ops/folder_name_from_address.h"
#include "reader/ops/message_lines.h"
#include "reader/ops/run_command.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

constexpr size_t body_line_limit = 255;  // of the user header file
constexpr size_t smtp_line_limit = 998;

// A file in the temporary directory; the name is taken as it is ("rcpts.$$$" is no variable).
std::string temp_file(const Options& options, std::string_view name) {
  std::string dir = options.tmpdir.expanded;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '\\';
  return dir + std::string(name);
}
std::string home_file(Reader& reader, std::string_view name) {
  return default_mailbox_path(reader, reader.paths.home_dir, name);
}
std::string shown_path(const std::string& path) { return platform::native_path(path); }

std::string system_error(int err) { return platform::errno_description(err); }

// The dialogs hold 79 characters of each field: a field the user left as shown keeps its
// whole text, so that no recipient is lost to the width of an edit field.
// The part of a text an edit field shows: its first characters, not bytes (a name or subject
// in Cyrillic would lose half its length, and a character cut in two would become garbage).
std::string field_part(const std::string& text) {
  return text.substr(0, platform::text::prefix_characters(text, header_field_length));
}

void take_back(std::string& whole, const std::string& returned) {
  if (returned != field_part(whole)) whole = returned;
}

HeaderFields fields_of(const ComposeHeaders& h) {
  HeaderFields fields;
  fields.to = field_part(h.to);
  fields.cc = field_part(h.cc);
  fields.subject = field_part(h.subject);
  return fields;
}

// A file in a shared directory, made fresh: never written through a name or link left there.
std::unique_ptr<platform::DosFile> create_fresh(const std::string& path) {
  platform::remove_file(path);
  return platform::DosFile::create_exclusive(path, false);
}

// Whether a folder's messages are separated by two control-A lines (else by "From " lines).
bool separated_by_control_a(const std::string& folder) {
  auto probe = platform::DosFile::open(folder, "rb");
  if (!probe) return false;
  char start[2] = {};
  return probe->read(start, 2) == 2 && start[0] == 1 && start[1] == 1;
}

// The line that starts a message appended to a folder.
std::string separator_line(bool control_a, std::time_t now) {
  if (control_a) return "\x01\x01\n";
  char when[32];
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
  return std::string("From mailer-daemon ") + when + "\n";
}

// "readmsg" in the home directory: the number of the current message, for the editor's use.
void write_current_message_file(Reader& reader) {
  std::string name = home_file(reader, "readmsg");
  auto out = create_fresh(name);
  if (!out) return;
  note_temp_file_made(reader, name);
  const FolderState& folder = reader.folder;
  if (folder.current >= 1) {
    const MessageHeader* h = folder.message(folder.current);
    out->printf("%d\n", h ? h->index_number : folder.current);
  } else {
    out->puts("\n");
  }
  out->close();
}

// Whether the header line (or block) `lines` has a field `name` (case ignored).
bool starts_with_field(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) !=
        std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}
bool has_field(std::string_view lines, std::string_view name) {
  for (size_t start = 0; start < lines.size();) {
    size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    if (starts_with_field(lines.substr(start, end - start), name)) return true;
    start = end + 1;
  }
  return false;
}

// Header lines the user wrote go as written, except that a field holding 8-bit text has its
// value encoded and folded (a relay may refuse raw 8-bit headers); encoded words the user wrote
// in an ASCII field are left for the receiver to decode.
std::string user_fields_for_sending(std::string_view lines) {
  std::string out;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = start;
    do {  // the field and its continuation lines
      end = lines.find('\n', end);
      end = end == std::string_view::npos ? lines.size() : end + 1;
    } while (end < lines.size() && (lines[end] == ' ' || lines[end] == '\t'));
    std::string_view field = lines.substr(start, end - start);
    size_t colon = field.find(':');
    if (!has_eight_bit(field) || colon == std::string_view::npos) {
      out += field;
    } else {
      std::string_view value = field.substr(colon + 1);
      while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.remove_suffix(1);
      out +=
          fold_header_line(std::string(field.substr(0, colon + 1)) + encode_header_words(value)) +
          "\n";
    }
    start = end;
  }
  return out;
}

// The address mail goes out from, in the From: header and the envelope alike.
std::string sender_address(const ReaderPaths& paths) {
  return paths.user_name + "@" + paths.host_full_name;
}
std::string sender_full_name(const Options& options) {
  return !options.fullname.empty() ? options.fullname : platform::password_full_name();
}

// A text file read in large blocks, each handed over as a run of whole lines with their line
// feeds (the file's last line may have none). A line longer than a block comes whole, in a
// block that grows to hold it.
class LineBlocks {
 public:
  explicit LineBlocks(platform::DosFile& in) : in_(in) {}
  // The next run of whole lines; empty at the end of the file.
  std::string_view next() {
    block_.erase(0, handed_over_);
    for (;;) {
      size_t kept = block_.size();
      block_.resize(kept + read_size);
      size_t got = in_.read(block_.data() + kept, read_size);
      block_.resize(kept + got);
      // What was kept holds no line feed, so only the new part is looked through.
      size_t last = got == 0 ? std::string::npos : block_.rfind('\n');
      if (got == 0 || (last != std::string::npos && last >= kept)) {
        handed_over_ = got == 0 ? block_.size() : last + 1;
        return std::string_view(block_).substr(0, handed_over_);
      }
    }
  }

 private:
  static constexpr size_t read_size = size_t(1) << 16;
  platform::DosFile& in_;
  std::string block_;
  size_t handed_over_ = 0;
};

// The lines of a run from LineBlocks, each with its line feed.
class RunLines {
 public:
  explicit RunLines(std::string_view run) : run_(run) {}
  bool next(std::string_view& line) {
    if (at_ >= run_.size()) return false;
    size_t end = std::min(run_.find('\n', at_), run_.size() - 1) + 1;
    line = run_.substr(at_, end - at_);
    at_ = end;
    return true;
  }
  size_t position() const { return at_; }

 private:
  std::string_view run_;
  size_t at_ = 0;
};

// A line's length without its line end (CR LF or LF).
size_t text_length(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line.size();
}

// Whether the message file's text needs MIME labels to cross SMTP unharmed.
BodyShape body_shape(const std::string& path) {
  BodyShape shape;
  auto in = platform::DosFile::open(path, "rb");
  if (!in) return shape;
  LineBlocks blocks(*in);
  for (std::string_view block; !(block = blocks.next()).empty();) {
    if (has_eight_bit(block)) {
      shape.eight_bit = true;
      shape.charset.feed(block);
    }
    RunLines lines(block);
    for (std::string_view line; lines.next(line);)
      if (text_length(line) > smtp_line_limit) shape.long_lines = true;
  }
  return shape;
}

using platform::text::encode_quoted_printable_line;

bool needs_labels(const BodyShape& shape) { return shape.eight_bit || shape.long_lines; }

// The message file's body copied to the data file (sending) or to a folder copy. Lines are taken
// whole, however long, so that a marker or a separator-like text is only ever seen at the start
// of a line; runs of lines that go as they stand are written in one piece, since a body of 50 MB
// is mostly such lines.
class BodyCopier {
 public:
  BodyCopier(Reader& reader, Composition& composition, platform::DosFile& out, bool folder_copy)
      : reader_(reader),
        composition_(composition),
        out_(out),
        folder_copy_(folder_copy),
        quoted_printable_(!folder_copy && composition.sending_shape.long_lines &&
                          !composition.extended_mode) {}

  // False when a write failed (the copy stops there) or the message file could not be read.
  bool copy(platform::DosFile& in) {
    LineBlocks blocks(in);
    bool stopped = false;
    for (std::string_view block; !stopped && !failed_ && !(block = blocks.next()).empty();) {
      size_t run_start = 0;
      RunLines lines(block);
      for (std::string_view line; !stopped && lines.next(line);) {
        if (goes_as_it_stands(line)) {
          note_length(line);
          continue;
        }
        write_run(block.substr(run_start, lines.position() - line.size() - run_start));
        run_start = lines.position();
        stopped = !copy_line(line);
      }
      if (!stopped) write_run(block.substr(run_start));
    }
    if (folder_copy_) write_checked("\n");
    return !failed_ && !in.error();
  }

 private:
  // A short write is remembered, not fatal: the caller then keeps the text and sends nothing.
  void write_checked(std::string_view text) {
    if (!failed_ && out_.write(text) != text.size()) failed_ = true;
  }

  // Whether a line is written exactly as it stands: nothing is being encoded or scrambled, it
  // begins with none of the characters of a marker, a dot line or a separator, and has no
  // carriage return to drop.
  bool goes_as_it_stands(std::string_view line) const {
    if (quoted_printable_ || scrambling_) return false;
    if (line.empty()) return true;
    char c = line[0];
    if (c == '[' || c == '.' || c == '\x01' || (folder_copy_ && c == 'F')) return false;
    return !line.ends_with("\r\n");
  }

  // A line over the SMTP limit in the text sent: the message must go quoted-printable.
  void note_length(std::string_view line) {
    if (!folder_copy_ && text_length(line) > smtp_line_limit)
      composition_.observed_shape.long_lines = true;
  }

  void write_run(std::string_view run) {
    // Runs are whole lines, so a run without 8-bit bytes cannot change what the text is.
    if (!folder_copy_ && has_eight_bit(run)) {
      composition_.observed_shape.eight_bit = true;
      composition_.observed_shape.charset.feed(run);
    }
    write_checked(run);
  }

  // A line that does not go as it stands. False at a "[no save]" line of a folder copy, where
  // the copy ends.
  bool copy_line(std::string_view raw) {
    std::string line(raw);
    if (line.ends_with("\r\n")) line.erase(line.size() - 2, 1);
    bool scrambled = false;
    if (line.starts_with("[encode]") || line.starts_with("[clear]")) {
      scrambling_ = line.starts_with("[encode]");
    } else if (scrambling_ && !line.starts_with('[')) {
      scramble(line);
      scrambled = true;
    }
    if (line.starts_with("[no save]") || line.starts_with("[nosave]")) return !folder_copy_;
    if (folder_copy_) {
      if (line.starts_with("From ")) write_checked(">");
      write_checked(line);
      return true;
    }
    note_length(line);
    if (has_eight_bit(line)) {
      composition_.observed_shape.eight_bit = true;
      composition_.observed_shape.charset.feed(line);
    }
    if (quoted_printable_) {
      if (line.ends_with('\n')) line.pop_back();
      write_checked(encode_quoted_printable_line(line));
    } else if ((line == ".\n" || line == ".") && !scrambled) {
      // A scrambled line is left whole, a lone dot too (the SMTP sender escapes it): a blank
      // added to it would unscramble as one more character and shift the key stream of every
      // line after it.
      write_checked(". \n");
    } else if (line.size() >= 2 && line[0] == 1 && line[1] == 1) {
      // left out: it would read as a separator in a folder
    } else {
      write_checked(line);
    }
    return true;
  }

  void scramble(std::string& line) {
    if (first_scrambled_) {
      // The key is asked once a composition; each later pass starts the key stream anew.
      if (composition_.encryption_key_count++ == 0)
        prompt_for_key(reader_, true);
      else
        restart_scrambler(reader_);
      first_scrambled_ = false;
    }
    scramble_line(reader_, line);
  }

  Reader& reader_;  // its scrambler and, for the key prompt, its screen
  Composition& composition_;
  platform::DosFile& out_;
  const bool folder_copy_;
  const bool quoted_printable_;
  bool failed_ = false;
  bool scrambling_ = false;      // between an "[encode]" line and the next "[clear]"
  bool first_scrambled_ = true;  // no line of this pass scrambled yet
};

// The address lists as the hand-off takes them: own-host routes gone, one quoted word each.
std::string recipient_list(const ReaderPaths& paths, const ComposeHeaders& h) {
  std::string list = h.expanded_to;
  if (!h.expanded_cc.empty()) list += " " + h.expanded_cc;
  if (!h.bcc.empty()) list += " " + h.expanded_bcc;
  list = strip_own_host(list, paths.host_name, paths.host_full_name);
  for (char& c : list)
    if (c == ',') c = ' ';
  list = drop_comments(list);
  return quote_words(list);
}

// The data file handed to the spool queue; the queue's status (0 queued).
int hand_off(Reader& reader, const ComposeHeaders& headers, const std::string& data_path) {
  const ReaderPaths& paths = reader.paths;
  TextScreen& screen = reader.screen;
  const std::string& gateway =
      reader.options.popserver.empty() ? paths.smtp_host : reader.options.popserver;
  if (gateway.empty()) {
    terminal_printf(
        "\n\nMail gateway is not known. Specify a POPSERVER using the Options menu.\n\r");
    terminal_printf("Press a key to continue: ");
    screen.read_key();
    return 2;
  }
  HandOffWords words;
  words.bin_dir = paths.bin_dir;
  // The spool directory is named, so the message goes where vantd looks for it (the home
  // directory's spool) even when ORV or SPOOL is set.
  words.spool_dir = paths.spool_dir;
  words.data_path = data_path;
  words.mail_server = gateway;
  words.sender = sender_address(paths);
  words.recipients = recipient_list(paths, headers);
  words.recipients_file = temp_file(reader.options, "rcpts.$$$");
  HandOffCommand built = hand_off_command(words);
  std::string command = built.with_recipients;
  if (!built.with_file.empty()) {
    if (auto out = create_fresh(words.recipients_file);
        out && out->puts(recipients_file_text(words.recipients)) && out->close())
      command = built.with_file;
  }
  screen.move_cursor(screen.lines, 0);
  screen.put_line(screen.lines, 0, "Sending mail...");
  screen.clear_to_eol();
  auto show_spool_failure = [&screen](const std::string& text) {
    terminal_printf("%s\n\rPress return to continue.", text.c_str());
    screen.read_key();
  };
  // The data file is only ever made anew (create_fresh), never rewritten in place, so the queue
  // may keep it under a second name instead of a copy.
  int status =
      int(spool_queue_message(command, paths.spool_dir, show_spool_failure, SpoolData::may_link));
  platform::remove_file(words.recipients_file);
  return status;
}

// Appends `source` to `target` under the mailbox lock, line by line.
bool append_locked(const std::string& source, const std::string& target) {
  platform::MailboxLock lock;
  lock.acquire(target, std::chrono::seconds(30), true);
  auto in = platform::DosFile::open(source, "r");
  auto out = platform::DosFile::open(target, "a");
  if (!in || !out) return false;
  std::string line;
  bool ok = true;
  while (line.clear(), in->gets(line)) ok = out->puts(line) && ok;
  return out->close() && ok;
}

}  // namespace

std::string editor_command(std::string_view editor, std::string_view path) {
  return platform::command_with_file(editor, path);
}

std::string read_domain_file(Reader& reader) {
  std::string domain;
  if (auto in = platform::DosFile::open(expand_env_path(reader, "$E\\domain"), "r")) {
    in->gets(domain, 255);
    while (!domain.empty() && (domain.back() == '\n' || domain.back() == '\r')) domain.pop_back();
  } else {
    // No domain file: the machine's own name stands for the domain ("box.example.org" gives
    // ".example.org", a bare "box" gives ".box").
    std::string host = platform::local_host_name();
    size_t dot = host.find('.');
    domain = host.empty() ? "localdomain" : dot == std::string::npos ? host : host.substr(dot);
  }
  if (domain.empty() || domain[0] != '.') domain.insert(0, ".");
  return domain;
}

// The parent's thread headers, unfolded, and its id make the reply's References.
static std::string references_of_reply(const FolderState& folder, int n) {
  const MessageHeader* m = folder.message(n);
  if (!m) return {};
  std::string references, in_reply_to;
  std::string* field = nullptr;
  if (folder.mail_file)
    read_message_lines(*folder.mail_file, m->offset, m->lines, [&](std::string_view line) {
      if (line.empty()) return false;
      if (line[0] == ' ' || line[0] == '\t') {
        if (field) *field += " " + std::string(line);
        return true;
      }
      field = starts_with_field(line, "References")    ? &references
              : starts_with_field(line, "In-Reply-To") ? &in_reply_to
                                                       : nullptr;
      if (field) *field = std::string(line.substr(line.find(':') + 1));
      return true;
    });
  return reply_references(references, in_reply_to, m->message_id());
}

std::string in_reply_to_text(Reader& reader, int n) {
  const MessageHeader* h = reader.folder.message(n);
  if (!h) return {};
  std::string from(h->from());
  if (from.find('!') != std::string::npos) {
    std::string shortened;
    address_tail(reader, from, shortened, "");
    from = shortened;
  }
  std::string id(h->message_id());
  if (id.empty()) id = "<no.id>";
  return id + "; from \"" + from + "\" at " + std::string(h->month()) + " " +
         std::string(h->day()) + ", " + std::string(h->year()) + " " + std::string(h->time());
}

// The lines of "orvheaders" in the home directory, each backquoted command replaced by its
// output.
static std::string user_header_lines(Reader& reader) {
  const std::string path = home_file(reader, "orvheaders");
  auto in = platform::DosFile::open(path, "r");
  std::string out;
  if (!in) return out;
  std::string line;
  while (line.clear(), in->gets(line, body_line_limit)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() < 2) {
      reader.screen.show_error("Warning: blank line in %s ignored!", shown_path(path).c_str());
      continue;
    }
    size_t first = line.find('`');
    size_t second = first == std::string::npos ? first : line.find('`', first + 1);
    if (second == std::string::npos) {
      out += line + "\n";
      continue;
    }
    std::string prefix = line.substr(0, first);
    std::string command = line.substr(first + 1, second - first - 1);
    std::string output_path = temp_file(reader.options, "pr" + std::to_string(reader.task_number));
    // Made fresh and the user's own before the shell writes into it.
    if (auto made = create_fresh(output_path)) made->close();
    // The user's own file: its commands may redirect and pipe, so a shell runs them.
    int exit_status = 0;
    run_program(reader.screen, {"/bin/sh", "-c", command + " > '" + shown_path(output_path) + "'"},
                {}, exit_status);
    auto result = platform::DosFile::open(output_path, "r");
    if (!result) {
      reader.screen.show_error("Backquoted command \"%s\" in orvheaders failed.", command.c_str());
      continue;
    }
    std::string output;
    bool first_line = true;
    while (output.clear(), result->gets(output, body_line_limit)) {
      while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
      if (first_line)
        out += prefix.size() + output.size() < 80 ? prefix + output + "\n"
                                                  : prefix + "\n\t" + output + "\n";
      else
        out += "\t" + output + "\n";
      first_line = false;
    }
    if (first_line) out += prefix + "\n";
    result.reset();
    platform::remove_file(output_path);
  }
  return out;
}

void add_user_headers(Reader& reader, platform::DosFile& out) {
  out.puts(user_header_lines(reader));
}

std::unique_ptr<platform::DosFile> write_header(Reader& reader, const Composition& composition,
                                                const std::string& path, bool folder_copy) {
  const ComposeHeaders& h = composition.headers;
  const BodyShape& shape = composition.sending_shape;
  const bool two_control_a = folder_copy && separated_by_control_a(path);
  auto out = folder_copy ? platform::DosFile::open(path, "a") : create_fresh(path);
  if (!out) {
    reader.screen.show_error("Error %s encountered trying to write to %s.",
                             system_error(errno).c_str(), shown_path(path).c_str());
    return nullptr;
  }
  std::time_t now = std::time(nullptr);
  std::string text;
  if (folder_copy) text += separator_line(two_control_a, now);
  auto line = [&](std::string_view name, const std::string& value) {
    if (!value.empty())
      text += fold_header_line(std::string(name) + encode_header_words(value)) + "\n";
  };
  auto address_line = [&](std::string_view name, const std::string& list, int name_length) {
    text += fold_header_line(std::string(name) +
                             encode_header_words(format_address_header(list, name_length),
                                                 HeaderText::addresses)) +
            "\n";
  };
  // The user's own From: (user header or orvheaders) stands in for ours.
  const std::string user_lines = user_header_lines(reader);
  const bool own_from = starts_with_field(h.user_header, "From") || has_field(user_lines, "From");
  text += "Date: " + date_text(now) + "\n";
  if (!own_from)
    text += fold_header_line("From: " + from_header_value(sender_full_name(reader.options),
                                                          sender_address(reader.paths))) +
            "\n";
  address_line("To: ", h.expanded_to, 3);
  text += fold_header_line("Subject: " + encode_header_words(h.subject)) + "\n";
  if (!h.expanded_cc.empty()) address_line("Cc: ", h.expanded_cc, 4);
  if (folder_copy && !h.bcc.empty()) address_line("Bcc: ", h.expanded_bcc, 5);
  line("Action: ", h.action);
  line("Priority: ", h.priority);
  line("Expires: ", h.expires);
  if (!h.reply_to.empty())
    text +=
        fold_header_line("Reply-To: " + encode_header_words(h.reply_to, HeaderText::addresses)) +
        "\n";
  line("In-Reply-To: ", h.in_reply_to);
  if (!h.user_header.empty()) text += user_fields_for_sending(h.user_header + "\n");
  text += user_fields_for_sending(user_lines);
  text += "Message-ID: " + make_message_id(reader.paths.host_full_name) + "\n";
  if (!h.references.empty()) text += fold_header_line("References: " + h.references) + "\n";
  text += "X-Mailer: ORV [version " + reader.version_string + "]\n";
  if (!composition.extended_mode && (shape.eight_bit || shape.long_lines)) {
    text += "MIME-Version: 1.0\nContent-Type: text/plain; charset=" +
            shape.charset.label(platform::text::locale_charset()) + "\n";
    text += std::string("Content-Transfer-Encoding: ") +
            (shape.long_lines ? "quoted-printable" : "8bit") + "\n";
  }
  if (!composition.extended_mode) text += "\n";
  if (!out->puts(text)) {
    reader.screen.show_error("Error %s encountered trying to write to %s.",
                             system_error(errno).c_str(), shown_path(path).c_str());
    return nullptr;
  }
  return out;
}

bool copy_message_across(Reader& reader, Composition& composition, platform::DosFile& in,
                         platform::DosFile& out, bool folder_copy) {
  return BodyCopier(reader, composition, out, folder_copy).copy(in);
}

bool append_signature(Reader& reader, const ComposeHeaders& h, platform::DosFile& out) {
  const Options& opts = reader.options;
  if (opts.localsignature.expanded.empty() && opts.remotesignature.expanded.empty()) return false;
  bool remote =
      h.expanded_to.find('!') != std::string::npos || h.expanded_cc.find('!') != std::string::npos;
  const std::string own = "@" + reader.paths.host_full_name;
  for (const std::string* list : {&h.expanded_to, &h.expanded_cc}) {
    for (size_t at = list->find('@'); !remote && at != std::string::npos;
         at = list->find('@', at + 1)) {
      bool local = list->compare(at, own.size(), own) == 0 &&
                   (at + own.size() == list->size() || (*list)[at + own.size()] == ',' ||
                    (*list)[at + own.size()] == ' ');
      if (!local) remote = true;
    }
  }
  const std::string& file = remote ? opts.remotesignature.expanded : opts.localsignature.expanded;
  if (file.empty()) return false;
  if (opts.sigdashes) out.puts("\n-- \n");
  append_file(reader, out, file);
  return true;
}

bool invoke_editor(Reader& reader, const std::string& path, bool has_content) {
  TextScreen& screen = reader.screen;
  const std::string& editor = reader.options.editor.expanded;
  if (editor.empty() || editor == "builtin" || editor == "none") {
    if (has_content) {
      screen.put_line(screen.lines - 1, 0, "No editor specifed, use o to get to options");
      screen.put_line(screen.lines, 0, "Press return to continue:");
      for (int key = 0; key != '\n' && key != '\r' && key != -1;) key = screen.read_key();
    } else {
      screen.show_error("No editor specifed, cannot edit %s", shown_path(path).c_str());
    }
    return true;
  }
  screen.put_line(screen.lines, 0, "Invoking editor...");
  screen.set_raw(false);
  int exit_status = -1;
  int status = run_shell_command(
      screen, editor_command(option_command_line(editor), shown_path(path)), exit_status);
  screen.set_raw(true);
  // 126 and 127: the shell could not run the editor it was given.
  if (status != 0 || exit_status == 126 || exit_status == 127) {
    screen.show_error("Can't invoke editor '%s' for composition.", editor.c_str());
    return true;
  }
  // An editor that ends in failure (vi's :cq) gives the text up: it is kept, not sent.
  if (exit_status > 0) {
    screen.show_error("The editor '%s' returned exit status %d; message kept.", editor.c_str(),
                      exit_status);
    return true;
  }
  return false;
}

int confirm_send(Reader& reader, Composition& composition, const std::string& path) {
  ComposeHeaders& h = composition.headers;
  HeaderFields fields = fields_of(h);
  fields.sign = composition.openpgp_sign ? 1 : 0;
  fields.encrypt = composition.openpgp_encrypt ? 1 : 0;
  int answer = reader.front_end().verify_send(fields);
  int result = answer == 1 ? 's' : answer == 321 ? 'e' : answer == 322 ? 'h' : 'f';
  if (result == 'f') {
    if (reader.startup_flags.send_only > 0) {
      if (append_locked(path, home_file(reader, "dead.mai")))
        reader.screen.show_error("Message saved in file \"$HOME/%s\".", "dead.mai");
      else
        reader.screen.set_error("Message not saved, Sorry.");
    } else if (reader.options.userlevel > 0) {
      reader.screen.set_error("Message kept. Can be restored at next f)orward, m)ail or r)eply.");
    }
    return 'f';
  }
  take_back(h.to, fields.to);
  take_back(h.cc, fields.cc);
  take_back(h.subject, fields.subject);
  h.expanded_to = expanded_address_list(reader, h.to);
  h.expanded_cc = expanded_address_list(reader, h.cc);
  composition.openpgp_sign = fields.sign != 0;
  composition.openpgp_encrypt = fields.encrypt != 0;
  return h.to.empty() ? 'f' : result;
}

// The folder copy of a signed or encrypted message is the message as sent (an encrypted one
// stays encrypted, to the sender's key too), with its Bcc: and mailbox quoting.
static bool append_sent_message(const ComposeHeaders& h, platform::DosFile& out,
                                const std::string& sent) {
  size_t header_end = sent.find("\n\n");
  if (header_end == std::string::npos) return false;
  std::string text = sent.substr(0, header_end + 1);
  if (!h.bcc.empty())
    text += fold_header_line("Bcc: " + encode_header_words(format_address_header(h.expanded_bcc, 5),
                                                           HeaderText::addresses)) +
            "\n";
  for (size_t at = header_end + 1; at < sent.size();) {
    size_t end = std::min(sent.find('\n', at), sent.size() - 1) + 1;
    std::string_view line = std::string_view(sent).substr(at, end - at);
    if (line.starts_with("From ")) text += '>';
    text += line;
    at = end;
  }
  text += "\n";
  return out.puts(text);
}

namespace {

// The folder the outgoing copy goes to by the copy choice: the sent folder ("<"), the one named
// after the recipient ("="), or that one only when it exists ("=?"); the sent folder stands in
// for one that cannot be written. Nothing when neither can be (the reason is shown).
std::optional<std::string> outgoing_copy_folder(Reader& reader, const ComposeHeaders& h,
                                                std::string_view choice) {
  TextScreen& screen = reader.screen;
  std::string name(choice);
  if (choice == "=" || choice == "=?") {
    std::string derived;
    folder_name_from_address(h.expanded_to, derived, true);
    if (derived.empty()) {
      screen.show_error(
          "Cannot determine `to' name to save by! Saving to \"sent\" folder %s instead.",
          shown_path(reader.options.sentmail.expanded).c_str());
      name = "<";
    } else {
      name = "=" + derived;
    }
  }
  std::string folder = name;
  expand_folder_name(reader, folder, true);
  std::string sent = "<";
  expand_folder_name(reader, sent, true);
  if (choice == "=?" && !platform::file_exists(folder)) folder = sent;
  if (!cannot_open(folder, "a")) return folder;
  if (folder == sent) {
    screen.show_error("Cannot save to %s!", shown_path(folder).c_str());
    return std::nullopt;
  }
  if (cannot_open(sent, "a")) {
    screen.show_error("Cannot save to %s nor to \"sent\" folder %s!", shown_path(folder).c_str(),
                      shown_path(sent).c_str());
    return std::nullopt;
  }
  screen.show_error("Cannot save to %s! Saving to \"sent\" folder %s instead.",
                    shown_path(folder).c_str(), shown_path(sent).c_str());
  return sent;
}

// The message as it was sent (signed or encrypted) appended to `folder`.
bool append_sent_copy(const ComposeHeaders& h, const std::string& folder,
                      const std::string& sent_as) {
  bool control_a = separated_by_control_a(folder);
  auto copy = platform::DosFile::open(folder, "a");
  if (!copy) return false;
  bool copied = copy->puts(separator_line(control_a, std::time(nullptr))) &&
                append_sent_message(h, *copy, sent_as);
  if (control_a) copied = copy->puts("\x01\x01\n") && copied;
  return copy->close() && copied;
}

// The header block and the message file appended to `folder`.
bool append_message_copy(Reader& reader, Composition& composition, const std::string& folder,
                         const std::string& message_path) {
  TextScreen& screen = reader.screen;
  auto out = write_header(reader, composition, folder, true);
  if (!out) return false;
  auto in = platform::DosFile::open(message_path, "rb");
  if (!in) {
    screen.show_error("Couldn't read folder %s!", shown_path(message_path).c_str());
    return false;
  }
  bool control_a = separated_by_control_a(folder);
  bool copied = copy_message_across(reader, composition, *in, *out, true);
  if (control_a) copied = out->puts("\x01\x01\n") && copied;
  if (!out->close() || !copied) {
    screen.show_error("Couldn't append to folder %s!", shown_path(folder).c_str());
    return false;
  }
  return true;
}

}  // namespace

bool save_outgoing_copy(Reader& reader, Composition& composition, const std::string& message_path,
                        std::string_view choice, const std::string* sent_as) {
  std::optional<std::string> folder = outgoing_copy_folder(reader, composition.headers, choice);
  if (!folder) return false;
  platform::MailboxLock lock;
  lock.acquire(*folder, std::chrono::seconds(30), true);
  if (!sent_as) return append_message_copy(reader, composition, *folder, message_path);
  bool copied = append_sent_copy(composition.headers, *folder, *sent_as);
  if (!copied)
    reader.screen.show_error("Couldn't append to folder %s!", shown_path(*folder).c_str());
  return copied;
}

// The message could not be written whole for sending: says so, and keeps its text in the dead
// letters besides the message file (which stays for recall).
static void keep_unsent_text(Reader& reader, const std::string& message_path,
                             const std::string& data_path, int write_error) {
  const std::string dead = home_file(reader, "dead.mai");
  bool saved = append_locked(message_path, dead);
  reader.screen.show_error("Could not write %s (%s): the message was not sent. %s",
                           shown_path(data_path).c_str(), system_error(write_error).c_str(),
                           saved ? ("Its text is kept in " + shown_path(dead) + ".").c_str()
                                 : "Its text is kept for the next message.");
}

namespace {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> file_bytes(const std::string& path) {
  auto in = platform::DosFile::open(path, "rb");
  if (!in) return std::nullopt;
  std::string all, chunk;
  for (;;) {
    chunk.clear();
    if (!in->gets(chunk)) break;
    all += chunk;
  }
  return all;
}

}  // namespace

// The data file signed or encrypted as the user chose, made anew: the message as it now goes,
// or nothing when it must not go (the reason is shown).
static std::optional<std::string> protect_data_file(Reader& reader, const Composition& composition,
                                                    const std::string& data_path) {
  const ComposeHeaders& h = composition.headers;
  TextScreen& screen = reader.screen;
  std::optional<std::string> message = file_bytes(data_path);
  if (!message) {
    screen.show_error("Could not read %s (%s).", shown_path(data_path).c_str(),
                      system_error(errno).c_str());
    return std::nullopt;
  }
  OpenPgpRequest request;
  request.sign = composition.openpgp_sign;
  request.encrypt = composition.openpgp_encrypt;
  const std::string domain = reader.paths.host_full_name;
  // The sender's key is the one of the From: address, unless the options name one.
  std::vector<std::string> from = list_addresses(
      header_field_value(message->substr(0, message->find("\n\n") + 1), "From"), domain);
  request.own_key = !reader.options.pgpkey.empty() ? reader.options.pgpkey
                    : !from.empty()                ? from.front()
                                                   : sender_address(reader.paths);
  std::vector<const std::string*> lists = {&h.expanded_to, &h.expanded_cc};
  if (!h.bcc.empty()) lists.push_back(&h.expanded_bcc);
  for (const std::string* list : lists)
    for (std::string& address : list_addresses(*list, domain))
      request.recipients.push_back(address);
  screen.put_line(screen.lines, 0, composition.openpgp_encrypt ? "Encrypting..." : "Signing...");
  screen.clear_to_eol();
  std::string sent, error;
  if (protect_outgoing(*message, request, sent, error) != 1) {
    screen.show_error("%s The message is kept.", error.c_str());
    return std::nullopt;
  }
  platform::remove_file(data_path);
  auto out = create_fresh(data_path);
  if (!out || !out->puts(sent) || !out->close()) {
    screen.show_error("Could not write %s (%s): the message was not sent.",
                      shown_path(data_path).c_str(), system_error(errno).c_str());
    return std::nullopt;
  }
  return sent;
}

namespace {

// The message file of a composition, and what the later steps must know of how it was made.
struct MessageFile {
  std::string path;
  bool has_content = false;  // it holds text the user has to see (the editor is warned)
  bool recalled = false;     // it is the message the last composition kept
  // Extended Mode: the forwarded message, joined to the body as a part once it is composed.
  std::string forward_path;
  bool late_signature = false;  // the signature goes into the data file, after the text
};

ComposeResult after_send_attempt(ComposeResult result) {
  return result == ComposeResult::one_step ? ComposeResult::edited_and_sent
                                           : ComposeResult::one_step;
}

// Offers the message the last composition kept; true when the user takes it up.
bool recall_kept_message(Reader& reader, Composition& composition, int include_original,
                         const std::string& path) {
  if (include_original == INCLUDE_FORM || reader.options.userlevel == 0 ||
      !composition.message_kept || cannot_open(path, "r+"))
    return false;
  TextScreen& screen = reader.screen;
  screen.put_line(screen.lines - 1, 0,
                  include_original ? "Recall last kept message instead? (y/n) y"
                                   : "Recall last kept message? (y/n) y");
  int key = screen.read_key();
  bool recalled = key != 'n' && key != 'N';
  screen.put_line(screen.state.row, screen.state.column, recalled ? "Yes." : "No.");
  composition.message_kept = false;
  return recalled;
}

// The attribution line and the current message, quoted with the prefix when it is edited.
void include_current_message(Reader& reader, const Composition& composition,
                             platform::DosFile& file, bool edit) {
  const Options& opts = reader.options;
  const MessageHeader* m = reader.folder.message(reader.folder.current);
  if (!opts.attribution.empty() && m) {
    std::string attribution = opts.attribution;
    size_t mark = attribution.find("%s");
    if (mark != std::string::npos) attribution.replace(mark, 2, m->from());
    file.puts(attribution + "\n");
  } else if (composition.forwarding) {
    file.puts("Forwarded message:\n");
  }
  copy_message(reader, edit ? opts.prefix : "", file, opts.noheader != 0, false, false,
               FromLines::as_is, composition.forwarding);
}

// A new message file: the filled-in form, or the message replied to or forwarded, and the
// signature when the user will see it in the editor. False after the reason was shown.
bool start_message_file(Reader& reader, const Composition& composition, int include_original,
                        bool edit, MessageFile& message) {
  TextScreen& screen = reader.screen;
  auto file = create_fresh(message.path);
  if (!file) {
    screen.show_error("Could not create file %s (%s).", shown_path(message.path).c_str(),
                      system_error(errno).c_str());
    return false;
  }
  if (include_original == INCLUDE_FORM) {
    file.reset();
    const std::string form = temp_file(reader.options, "tmpform.tmp");
    if (!platform::file_exists(form)) {
      screen.set_error("Couldn't find forms file!");
      return false;
    }
    platform::remove_file(message.path);
    platform::rename_file(form, message.path);
    message.has_content = true;
    return true;
  }
  if (include_original != INCLUDE_NOTHING) {
    include_current_message(reader, composition, *file, edit);
    if (edit) message.has_content = true;
  }
  // In Extended Mode the composer writes the message file anew: a forwarded message waits in a
  // file of its own.
  if (composition.extended_mode && composition.forwarding && include_original == INCLUDE_CURRENT) {
    message.forward_path = temp_file(reader.options, "tmpfwd.tmp");
    auto forwarded = create_fresh(message.forward_path);
    if (forwarded)
      copy_message(reader, "", *forwarded, false, false, false, FromLines::as_is,
                   composition.forwarding);
    file.reset();
    file = create_fresh(message.path);
    if (!forwarded || !forwarded->close() || !file) {
      screen.show_error("Could not write file %s (%s).", shown_path(message.forward_path).c_str(),
                        system_error(errno).c_str());
      platform::remove_file(message.forward_path);
      return false;
    }
  }
  const std::string& editor = reader.options.editor.expanded;
  if (message.has_content || (editor != "builtin" && editor != "none")) {
    if (append_signature(reader, composition.headers, *file)) message.has_content = true;
  } else {
    // Not after the MIME composer's body: it would run into the body's last part.
    message.late_signature = !composition.extended_mode;
  }
  if (!file->close()) {
    screen.show_error("Could not write file %s (%s).", shown_path(message.path).c_str(),
                      system_error(errno).c_str());
    file.reset();
    platform::remove_file(message.path);
    return false;
  }
  return true;
}

// One run of the editor (or the MIME composer). False when the composition ends there: the
// editor failed (the message is kept) or a new message came back unchanged (it is given up).
bool edit_step(Reader& reader, Composition& composition, const MessageFile& message,
               bool first_edit) {
  std::optional<std::string> before;
  if (first_edit) before = file_bytes(message.path);
  bool failed = composition.extended_mode
                    ? (reader.front_end().compose_with_mime_composer(message.path), false)
                    : invoke_editor(reader, message.path, message.has_content);
  if (failed) {
    composition.message_kept = true;
    return false;
  }
  if (before && file_bytes(message.path) == before) {
    reader.screen.set_error("Aborted unmodified message.");
    composition.message_kept = false;
    platform::remove_file(message.path);
    return false;
  }
  return true;
}

// Edit steps and About to Send until the user sends. False when the composition ends before
// that; `result` says what was done.
bool edit_until_send(Reader& reader, Composition& composition, const MessageFile& message,
                     int include_original, bool edit, ComposeResult& result) {
  char step = edit ? 'e' : 0;
  bool edited_once = false;
  for (;;) {
    if (step == 'e') {
      result = ComposeResult::one_step;
      // A new message left as the editor found it is given up, as mail users expect.
      bool first_edit = !edited_once && !message.recalled && include_original != INCLUDE_FORM &&
                        !composition.extended_mode;
      if (!edit_step(reader, composition, message, first_edit)) return false;
      edited_once = true;
    } else if (step == 'h') {
      edit_headers(reader, composition.headers);
      result = ComposeResult::one_step;
    }
    int choice = confirm_send(reader, composition, message.path);
    if (choice == 'f') {
      composition.message_kept = true;
      result = ComposeResult::cancelled;
      return false;
    }
    if (choice == 's' && composition.extended_mode && message.forward_path.empty() &&
        !mime_body_ready(reader.screen, message.path)) {
      composition.message_kept = true;
      return false;
    }
    if (choice == 's') return true;
    step = char(choice);
  }
}

// Extended Mode: the forwarded message joined to the composed body. False (the message kept)
// when that failed.
bool join_forwarded_message(Reader& reader, Composition& composition, const MessageFile& message) {
  // A composer that wrote nothing leaves the forwarded message as the whole body.
  platform::FileStat st;
  bool composed = !platform::stat_file(message.path, st) || st.size == 0 ||
                  mime_body_ready(reader.screen, message.path);
  if (!composed || !attach_forwarded_message(message.path, message.forward_path)) {
    if (composed)
      reader.screen.show_error("Could not write file %s (%s).", shown_path(message.path).c_str(),
                               system_error(errno).c_str());
    composition.message_kept = true;
    return false;
  }
  platform::remove_file(message.forward_path);
  return true;
}

// A message that goes many hops through UUCP may bounce a copy off the remote machine back to
// the user.
void offer_bounce_copy(Reader& reader, ComposeHeaders& h) {
  TextScreen& screen = reader.screen;
  screen.put_line(screen.lines, 0, "\"Bounce\" a copy off the remote machine? (y/n) y");
  int key = screen.read_key();
  bool yes = key == 'y' || key == 'Y';
  screen.put_line(screen.state.row, screen.state.column, yes ? "Yes." : "No.");
  if (yes) {
    if (!h.expanded_cc.empty()) h.expanded_cc += ", ";
    h.expanded_cc += bounce_address(h.to, reader.paths.host_name, reader.paths.user_name);
  }
}

enum class DataFile { written, no_header, short_write };

// The header block and the body written to the data file. It is written once on the guess that
// the text is plain ASCII, and again with MIME labels only when the copy found that it is not;
// the folder copy then gets the labels the sent message has. `write_error` is the errno of a
// short write.
DataFile write_data_file(Reader& reader, Composition& composition, platform::DosFile& message,
                         const std::string& data_path, bool late_signature, int& write_error) {
  const Options& opts = reader.options;
  composition.sending_shape = BodyShape{};
  std::unique_ptr<platform::DosFile> data;
  bool copied = false;
  for (int pass = 0; pass < 2; ++pass) {
    composition.observed_shape = BodyShape{};
    message.rewind();
    data = write_header(reader, composition, data_path, false);
    if (!data) return DataFile::no_header;
    copied = copy_message_across(reader, composition, message, *data, false);
    if (late_signature) {
      append_signature(reader, composition.headers, *data);
      for (const std::string* signature_file :
           {&opts.localsignature.expanded, &opts.remotesignature.expanded}) {
        BodyShape signature = body_shape(*signature_file);
        if (!signature.eight_bit) continue;
        // Either file may have been appended: the text is UTF-8 only when both are.
        composition.observed_shape.eight_bit = true;
        if (!signature.charset.valid_utf8())
          composition.observed_shape.charset.take(signature.charset);
      }
    }
    if (!needs_labels(composition.observed_shape) || needs_labels(composition.sending_shape) ||
        composition.extended_mode)
      break;
    data.reset();
    composition.sending_shape = composition.observed_shape;
  }
  if (!(data->close() && copied)) {
    write_error = errno;
    return DataFile::short_write;
  }
  return DataFile::written;
}

// The outgoing copy saved and the data file handed to the spool queue; says how that went.
void queue_data_file(Reader& reader, Composition& composition, const std::string& message_path,
                     const std::string& data_path, const std::optional<std::string>& sent_as) {
  const Options& opts = reader.options;
  if (opts.copy) {
    std::string copy_choice = !opts.savename ? "<" : opts.forcename ? "=" : "=?";
    save_outgoing_copy(reader, composition, message_path, copy_choice,
                       sent_as ? &*sent_as : nullptr);
  }
  int status = hand_off(reader, composition.headers, data_path);
  if (status != 0) {
    if (reader.startup_flags.send_only > 0)
      terminal_printf("\r\nmailer returned error status %d\r\n", status);
    else
      reader.screen.show_error("Mailer error, message still in file %s",
                               shown_path(data_path).c_str());
  } else {
    // vantd sends it on its next round.
    reader.screen.set_error("Mail queued for sending.");
  }
}

// The composed message sent: the data file written, signed or encrypted as chosen, and queued.
// When nothing is queued the text is kept for the next composition.
void send_composed(Reader& reader, Composition& composition, const MessageFile& message_file,
                   bool may_bounce, ComposeResult& result) {
  auto message = platform::DosFile::open(message_file.path, "rb");
  if (!message) {
    reader.screen.show_error("Could not open reply file (%s).", system_error(errno).c_str());
    return;
  }
  composition.message_kept = false;
  const Options& opts = reader.options;
  if (may_bounce && opts.bounceback > 0 &&
      count_bang_hops(composition.headers.to) > opts.bounceback)
    offer_bounce_copy(reader, composition.headers);
  const std::string data_path = temp_file(reader.options, "deadmail");
  int write_error = 0;
  DataFile written = write_data_file(reader, composition, *message, data_path,
                                     message_file.late_signature, write_error);
  if (written == DataFile::no_header) {
    reader.screen.show_error("Could not write header info for (%s).",
                             composition.headers.expanded_to.c_str());
    message.reset();
    platform::remove_file(message_file.path);
    return;
  }
  if (written == DataFile::short_write) {
    // A short data file (a full disk) is never queued: the text stays for the next composition
    // and goes to the dead letters as well.
    message.reset();
    platform::remove_file(data_path);
    composition.message_kept = true;
    keep_unsent_text(reader, message_file.path, data_path, write_error);
    return;
  }
  std::optional<std::string> sent_as;
  if (composition.openpgp_sign || composition.openpgp_encrypt) {
    sent_as = protect_data_file(reader, composition, data_path);
    if (!sent_as) {
      // Nothing is queued; the text stays for the next composition.
      message.reset();
      platform::remove_file(data_path);
      composition.message_kept = true;
      return;
    }
  }
  queue_data_file(reader, composition, message_file.path, data_path, sent_as);
  result = after_send_attempt(result);
  message.reset();
  platform::remove_file(message_file.path);
}

}  // namespace

ComposeOutcome compose_and_send(Reader& reader, int include_original, bool edit, bool extended_mode,
                                ComposeKind kind) {
  Composition composition(reader.compose_headers);
  composition.extended_mode = extended_mode;
  composition.forwarding = kind == ComposeKind::forward;
  composition.openpgp_sign = reader.options.pgpsign != 0;
  composition.openpgp_encrypt = reader.options.pgpencrypt != 0;
  composition.message_kept = reader.message_kept;
  auto outcome = [&](ComposeResult result) {
    return ComposeOutcome{result, composition.message_kept};
  };

  MessageFile message;
  message.path = temp_file(reader.options, "tmpmail.tmp");
  message.recalled = recall_kept_message(reader, composition, include_original, message.path);
  message.has_content = message.recalled;
  if (!message.recalled) {
    if (!start_message_file(reader, composition, include_original, edit, message))
      return outcome(ComposeResult::nothing_attempted);
  }
  if (edit) write_current_message_file(reader);

  ComposeResult result = ComposeResult::nothing_attempted;
  if (!edit_until_send(reader, composition, message, include_original, edit, result))
    return outcome(result);
  if (!message.forward_path.empty() && !join_forwarded_message(reader, composition, message))
    return outcome(result);
  send_composed(reader, composition, message, include_original != INCLUDE_FORM, result);
  return outcome(result);
}

ComposeResult send_message(Reader& reader, std::string_view to, std::string_view cc,
                           std::string_view subject, bool edit_initially, bool want_in_reply_to,
                           ComposeKind kind) {
  const bool forwarding = kind == ComposeKind::forward;
  ComposeHeaders& h = reader.compose_headers;
  h = ComposeHeaders{};
  h.to = std::string(to);
  h.cc = std::string(cc);
  h.subject = std::string(subject);
  HeaderFields fields = fields_of(h);
  const bool send_only = reader.startup_flags.send_only != 0;
  fields.copy = forwarding || (!h.to.empty() && !send_only && reader.options.autocopy != 0);
  fields.is_reply = !forwarding && !h.to.empty() && !send_only;
  fields.edit = edit_initially ? 2 : 0;
  if (reader.front_end().enter_details(fields) != 1) return ComposeResult::nothing_attempted;
  take_back(h.to, fields.to);
  take_back(h.subject, fields.subject);
  take_back(h.cc, fields.cc);
  h.expanded_to = expanded_address_list(reader, h.to);
  h.expanded_cc = expanded_address_list(reader, h.cc);
  const FolderState& folder = reader.folder;
  if (fields.is_reply && want_in_reply_to && folder.current >= 1) {
    h.in_reply_to = in_reply_to_text(reader, folder.current);
    h.references = references_of_reply(folder, folder.current);
  }
  ComposeOutcome outcome = compose_and_send(reader, fields.copy ? INCLUDE_CURRENT : INCLUDE_NOTHING,
                                            fields.edit != 0, fields.extended_mode != 0, kind);
  reader.message_kept = outcome.message_kept;
  return outcome.result;
}

}  // namespace orv
