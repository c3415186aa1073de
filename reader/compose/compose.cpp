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
#include "platform/text/utf8.h"
#include "reader/compose/aliasdb.h"
#include "reader/compose/encode.h"
#include "reader/compose/forward_part.h"
#include "reader/compose/hand_off.h"
#include "reader/compose/header_editor.h"
#include "reader/compose/mime_body.h"
#include "reader/compose/mkhdrs.h"
#include "reader/compose/openpgp_mime.h"
#include "reader/compose/openpgp_send.h"
#include "reader/compose/recipients.h"
#include "reader/compose/strings.h"
#include "reader/config/options.h"
#include "reader/core/address_tail.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/openpgp_structure.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/folder_name_from_address.h"
#include "reader/ops/message_lines.h"
#include "reader/ops/out_utils.h"
#include "reader/ops/run_command.h"
#include "reader/screen/keys.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"
#include "reader/screen/terminal_print.h"

namespace orv {

bool message_kept = false;

namespace {

constexpr size_t body_line_limit = 255;  // of the user header file
constexpr size_t smtp_line_limit = 998;

bool extended_mode = false;
int encryption_key_count = 0;  // key prompts of this composition
// The OpenPGP choice of this composition, from the options and then "About to Send".
bool openpgp_sign = false;
bool openpgp_encrypt = false;

// A file in the temporary directory; the name is taken as it is ("rcpts.$$$" is no variable).
std::string temp_file(std::string_view name) {
  std::string dir = options.tmpdir.expanded;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '\\';
  return dir + std::string(name);
}
std::string home_file(std::string_view name) {
  return default_mailbox_path(reader_paths.home_dir, name);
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

void write_current_message_file() {
  std::string name = home_file("readmsg");
  auto out = create_fresh(name);
  if (!out) return;
  note_temp_file_made(name);
  if (folder_state.current >= 1) {
    const MessageHeader* h = folder_state.message(folder_state.current);
    out->printf("%d\n", h ? h->index_number : folder_state.current);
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
std::string sender_address() { return reader_paths.user_name + "@" + reader_paths.host_full_name; }
std::string sender_full_name() {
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

struct BodyShape {
  bool eight_bit = false;
  bool long_lines = false;
  BodyCharset charset;  // what the 8-bit text is written in
};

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

std::string quoted_printable_line(std::string_view line) {
  std::string out;
  size_t column = 0;
  auto put = [&](std::string_view piece) {
    if (column + piece.size() > 75) {
      out += "=\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  };
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    bool trailing_blank = (c == ' ' || c == '\t') && i + 1 == line.size();
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !trailing_blank)) {
      put(std::string(1, char(c)));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "=%02X", c);
      put(hex);
    }
  }
  return out + "\n";
}

BodyShape sending_shape;   // what the header and body being written are labelled for
BodyShape observed_shape;  // what copy_message_across found in the text it sent

bool needs_labels(const BodyShape& shape) { return shape.eight_bit || shape.long_lines; }

// The message file's body copied to the data file (sending) or to a folder copy. Lines are taken
// whole, however long, so that a marker or a separator-like text is only ever seen at the start
// of a line; runs of lines that go as they stand are written in one piece, since a body of 50 MB
// is mostly such lines.
class BodyCopier {
 public:
  BodyCopier(platform::DosFile& out, bool folder_copy)
      : out_(out),
        folder_copy_(folder_copy),
        quoted_printable_(!folder_copy && sending_shape.long_lines && !extended_mode) {}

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
    if (!folder_copy_ && text_length(line) > smtp_line_limit) observed_shape.long_lines = true;
  }

  void write_run(std::string_view run) {
    // Runs are whole lines, so a run without 8-bit bytes cannot change what the text is.
    if (!folder_copy_ && has_eight_bit(run)) {
      observed_shape.eight_bit = true;
      observed_shape.charset.feed(run);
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
      observed_shape.eight_bit = true;
      observed_shape.charset.feed(line);
    }
    if (quoted_printable_) {
      if (line.ends_with('\n')) line.pop_back();
      write_checked(quoted_printable_line(line));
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
      if (encryption_key_count++ == 0)
        prompt_for_key(true);
      else
        restart_key_stream();
      first_scrambled_ = false;
    }
    cipher_line(line);
  }

  platform::DosFile& out_;
  const bool folder_copy_;
  const bool quoted_printable_;
  bool failed_ = false;
  bool scrambling_ = false;      // between an "[encode]" line and the next "[clear]"
  bool first_scrambled_ = true;  // no line of this pass scrambled yet
};

// The address lists as the hand-off takes them: own-host routes gone, one quoted word each.
std::string recipient_list() {
  const ComposeHeaders& h = compose_headers;
  std::string list = h.expanded_to;
  if (!h.expanded_cc.empty()) list += " " + h.expanded_cc;
  if (!h.bcc.empty()) list += " " + h.expanded_bcc;
  list = strip_own_host(list, reader_paths.host_name, reader_paths.host_full_name);
  for (char& c : list)
    if (c == ',') c = ' ';
  list = drop_comments(list);
  return quote_words(list);
}

void show_spool_failure(const std::string& text) {
  terminal_printf("%s\n\rPress return to continue.", text.c_str());
  read_key();
}

int hand_off(const std::string& data_path) {
  const std::string& gateway =
      options.popserver.empty() ? reader_paths.smtp_host : options.popserver;
  if (gateway.empty()) {
    terminal_printf(
        "\n\nMail gateway is not known. Specify a POPSERVER using the Options menu.\n\r");
    terminal_printf("Press a key to continue: ");
    read_key();
    return 2;
  }
  HandOffWords words;
  words.bin_dir = reader_paths.bin_dir;
  // The spool directory is named, so the message goes where vantd looks for it (the home
  // directory's spool) even when ORV or SPOOL is set.
  words.spool_dir = reader_paths.spool_dir;
  words.data_path = data_path;
  words.mail_server = gateway;
  words.sender = sender_address();
  words.recipients = recipient_list();
  words.recipients_file = temp_file("rcpts.$$$");
  HandOffCommand built = hand_off_command(words);
  std::string command = built.with_recipients;
  if (!built.with_file.empty()) {
    if (auto out = create_fresh(words.recipients_file);
        out && out->puts(recipients_file_text(words.recipients)) && out->close())
      command = built.with_file;
  }
  move_cursor(LINES, 0);
  put_line(LINES, 0, "Sending mail...");
  clear_to_eol();
  // The data file is only ever made anew (create_fresh), never rewritten in place, so the queue
  // may keep it under a second name instead of a copy.
  int status = int(spool_queue_message(command, reader_paths.spool_dir, show_spool_failure,
                                       SpoolData::may_link));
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

std::string read_domain_file() {
  std::string domain;
  if (auto in = platform::DosFile::open(expand_env_path("$E\\domain"), "r")) {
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
static std::string references_of_reply(int n) {
  const MessageHeader* m = folder_state.message(n);
  if (!m) return {};
  std::string references, in_reply_to;
  std::string* field = nullptr;
  if (folder_state.mail_file)
    read_message_lines(*folder_state.mail_file, m->offset, m->lines, [&](std::string_view line) {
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

std::string in_reply_to_text(int n) {
  const MessageHeader* h = folder_state.message(n);
  if (!h) return {};
  std::string from(h->from());
  if (from.find('!') != std::string::npos) {
    std::string shortened;
    address_tail(shared_reader(), from, shortened, "");
    from = shortened;
  }
  std::string id(h->message_id());
  if (id.empty()) id = "<no.id>";
  return id + "; from \"" + from + "\" at " + std::string(h->month()) + " " +
         std::string(h->day()) + ", " + std::string(h->year()) + " " + std::string(h->time());
}

std::string user_header_lines() {
  const std::string path = home_file("orvheaders");
  auto in = platform::DosFile::open(path, "r");
  std::string out;
  if (!in) return out;
  std::string line;
  while (line.clear(), in->gets(line, body_line_limit)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() < 2) {
      show_error("Warning: blank line in %s ignored!", shown_path(path).c_str());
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
    std::string output_path = temp_file("pr" + std::to_string(task_number));
    // Made fresh and the user's own before the shell writes into it.
    if (auto made = create_fresh(output_path)) made->close();
    // The user's own file: its commands may redirect and pipe, so a shell runs them.
    int exit_status = 0;
    run_program({"/bin/sh", "-c", command + " > '" + shown_path(output_path) + "'"}, {},
                exit_status);
    auto result = platform::DosFile::open(output_path, "r");
    if (!result) {
      show_error("Backquoted command \"%s\" in orvheaders failed.", command.c_str());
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

void add_user_headers(platform::DosFile& out) { out.puts(user_header_lines()); }

std::unique_ptr<platform::DosFile> write_header(const std::string& path, bool folder_copy) {
  const ComposeHeaders& h = compose_headers;
  bool two_control_a = false;
  if (folder_copy) {
    if (auto probe = platform::DosFile::open(path, "rb")) {
      char start[10] = {};
      two_control_a = probe->read(start, sizeof start) >= 2 && start[0] == 1 && start[1] == 1;
    }
  }
  auto out = folder_copy ? platform::DosFile::open(path, "a") : create_fresh(path);
  if (!out) {
    show_error("Error %s encountered trying to write to %s.", system_error(errno).c_str(),
               shown_path(path).c_str());
    return nullptr;
  }
  std::time_t now = std::time(nullptr);
  std::string text;
  if (folder_copy) {
    if (two_control_a) {
      text += "\x01\x01\n";
    } else {
      char when[32];
      std::tm local{};
      localtime_r(&now, &local);
      std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
      text += std::string("From mailer-daemon ") + when + "\n";
    }
  }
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
  const std::string user_lines = user_header_lines();
  const bool own_from = starts_with_field(h.user_header, "From") || has_field(user_lines, "From");
  text += "Date: " + date_text(now) + "\n";
  if (!own_from)
    text +=
        fold_header_line("From: " + from_header_value(sender_full_name(), sender_address())) + "\n";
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
  text += "Message-ID: " + make_message_id(reader_paths.host_full_name) + "\n";
  if (!h.references.empty()) text += fold_header_line("References: " + h.references) + "\n";
  text += "X-Mailer: ORV [version " + version_string + "]\n";
  if (!extended_mode && (sending_shape.eight_bit || sending_shape.long_lines)) {
    text += "MIME-Version: 1.0\nContent-Type: text/plain; charset=" +
            sending_shape.charset.label(platform::text::locale_charset()) + "\n";
    text += std::string("Content-Transfer-Encoding: ") +
            (sending_shape.long_lines ? "quoted-printable" : "8bit") + "\n";
  }
  if (!extended_mode) text += "\n";
  if (!out->puts(text)) {
    show_error("Error %s encountered trying to write to %s.", system_error(errno).c_str(),
               shown_path(path).c_str());
    return nullptr;
  }
  return out;
}

bool copy_message_across(platform::DosFile& in, platform::DosFile& out, bool folder_copy) {
  return BodyCopier(out, folder_copy).copy(in);
}

bool append_signature(platform::DosFile& out) {
  if (options.localsignature.expanded.empty() && options.remotesignature.expanded.empty())
    return false;
  const ComposeHeaders& h = compose_headers;
  bool remote =
      h.expanded_to.find('!') != std::string::npos || h.expanded_cc.find('!') != std::string::npos;
  const std::string own = "@" + reader_paths.host_full_name;
  for (const std::string* list : {&h.expanded_to, &h.expanded_cc}) {
    for (size_t at = list->find('@'); !remote && at != std::string::npos;
         at = list->find('@', at + 1)) {
      bool local = list->compare(at, own.size(), own) == 0 &&
                   (at + own.size() == list->size() || (*list)[at + own.size()] == ',' ||
                    (*list)[at + own.size()] == ' ');
      if (!local) remote = true;
    }
  }
  const std::string& file =
      remote ? options.remotesignature.expanded : options.localsignature.expanded;
  if (file.empty()) return false;
  if (options.sigdashes) out.puts("\n-- \n");
  append_file(out, file);
  return true;
}

bool invoke_editor(const std::string& path, bool has_content) {
  const std::string& editor = options.editor.expanded;
  if (editor.empty() || editor == "builtin" || editor == "none") {
    if (has_content) {
      put_line(LINES - 1, 0, "No editor specifed, use o to get to options");
      put_line(LINES, 0, "Press return to continue:");
      for (int key = 0; key != '\n' && key != '\r' && key != -1;) key = read_key();
    } else {
      show_error("No editor specifed, cannot edit %s", shown_path(path).c_str());
    }
    return true;
  }
  put_line(LINES, 0, "Invoking editor...");
  set_raw(false);
  int exit_status = -1;
  int status =
      run_shell_command(editor_command(option_command_line(editor), shown_path(path)), exit_status);
  set_raw(true);
  // 126 and 127: the shell could not run the editor it was given.
  if (status != 0 || exit_status == 126 || exit_status == 127) {
    show_error("Can't invoke editor '%s' for composition.", editor.c_str());
    return true;
  }
  // An editor that ends in failure (vi's :cq) gives the text up: it is kept, not sent.
  if (exit_status > 0) {
    show_error("The editor '%s' returned exit status %d; message kept.", editor.c_str(),
               exit_status);
    return true;
  }
  return false;
}

int confirm_send(const std::string& path) {
  ComposeHeaders& h = compose_headers;
  HeaderFields fields = fields_of(h);
  fields.sign = openpgp_sign ? 1 : 0;
  fields.encrypt = openpgp_encrypt ? 1 : 0;
  int answer = front_end().verify_send(fields);
  int result = answer == 1 ? 's' : answer == 321 ? 'e' : answer == 322 ? 'h' : 'f';
  if (result == 'f') {
    if (startup_flags.send_only > 0) {
      if (append_locked(path, home_file("dead.mai")))
        show_error("Message saved in file \"$HOME/%s\".", "dead.mai");
      else
        set_error("Message not saved, Sorry.");
    } else if (options.userlevel > 0) {
      set_error("Message kept. Can be restored at next f)orward, m)ail or r)eply.");
    }
    return 'f';
  }
  take_back(h.to, fields.to);
  take_back(h.cc, fields.cc);
  take_back(h.subject, fields.subject);
  h.expanded_to = expanded_address_list(h.to);
  h.expanded_cc = expanded_address_list(h.cc);
  openpgp_sign = fields.sign != 0;
  openpgp_encrypt = fields.encrypt != 0;
  return h.to.empty() ? 'f' : result;
}

// The folder copy of a signed or encrypted message is the message as sent (an encrypted one
// stays encrypted, to the sender's key too), with its Bcc: and mailbox quoting.
bool append_sent_message(platform::DosFile& out, const std::string& sent) {
  const ComposeHeaders& h = compose_headers;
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

bool save_outgoing_copy(const std::string& message_path, std::string_view choice,
                        const std::string* sent_as) {
  const ComposeHeaders& h = compose_headers;
  std::string name(choice);
  if (choice == "=" || choice == "=?") {
    std::string derived;
    folder_name_from_address(h.expanded_to, derived, true);
    if (derived.empty()) {
      show_error("Cannot determine `to' name to save by! Saving to \"sent\" folder %s instead.",
                 shown_path(options.sentmail.expanded).c_str());
      name = "<";
    } else {
      name = "=" + derived;
    }
  }
  std::string folder = name;
  expand_folder_name(shared_reader(), folder, true);
  std::string sent = "<";
  expand_folder_name(shared_reader(), sent, true);
  if (choice == "=?" && !platform::file_exists(folder)) folder = sent;
  if (cannot_open(folder, "a")) {
    if (folder == sent) {
      show_error("Cannot save to %s!", shown_path(folder).c_str());
      return false;
    }
    if (cannot_open(sent, "a")) {
      show_error("Cannot save to %s nor to \"sent\" folder %s!", shown_path(folder).c_str(),
                 shown_path(sent).c_str());
      return false;
    }
    show_error("Cannot save to %s! Saving to \"sent\" folder %s instead.",
               shown_path(folder).c_str(), shown_path(sent).c_str());
    folder = sent;
  }
  platform::MailboxLock lock;
  lock.acquire(folder, std::chrono::seconds(30), true);
  if (sent_as) {
    bool two_control_a = false;
    if (auto probe = platform::DosFile::open(folder, "rb")) {
      char start[2] = {};
      two_control_a = probe->read(start, 2) == 2 && start[0] == 1 && start[1] == 1;
    }
    auto copy = platform::DosFile::open(folder, "a");
    bool copied = false;
    if (copy) {
      std::string separator = "\x01\x01\n";
      if (!two_control_a) {
        std::time_t now = std::time(nullptr);
        char when[32];
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
        separator = std::string("From mailer-daemon ") + when + "\n";
      }
      copied = copy->puts(separator) && append_sent_message(*copy, *sent_as);
      if (two_control_a) copied = copy->puts("\x01\x01\n") && copied;
      copied = copy->close() && copied;
    }
    if (!copied) show_error("Couldn't append to folder %s!", shown_path(folder).c_str());
    return copied;
  }
  auto out = write_header(folder, true);
  if (!out) return false;
  auto in = platform::DosFile::open(message_path, "rb");
  if (!in) {
    show_error("Couldn't read folder %s!", shown_path(message_path).c_str());
    return false;
  }
  bool two_control_a = false;
  if (auto probe = platform::DosFile::open(folder, "rb")) {
    char start[2] = {};
    two_control_a = probe->read(start, 2) == 2 && start[0] == 1 && start[1] == 1;
  }
  bool copied = copy_message_across(*in, *out, true);
  if (two_control_a) copied = out->puts("\x01\x01\n") && copied;
  if (!out->close() || !copied) {
    show_error("Couldn't append to folder %s!", shown_path(folder).c_str());
    return false;
  }
  return true;
}

// The message could not be written whole for sending: says so, and keeps its text in the dead
// letters besides the message file (which stays for recall).
static void keep_unsent_text(const std::string& message_path, const std::string& data_path,
                             int write_error) {
  const std::string dead = home_file("dead.mai");
  bool saved = append_locked(message_path, dead);
  show_error("Could not write %s (%s): the message was not sent. %s", shown_path(data_path).c_str(),
             system_error(write_error).c_str(),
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
std::optional<std::string> protect_data_file(const std::string& data_path) {
  const ComposeHeaders& h = compose_headers;
  std::optional<std::string> message = file_bytes(data_path);
  if (!message) {
    show_error("Could not read %s (%s).", shown_path(data_path).c_str(),
               system_error(errno).c_str());
    return std::nullopt;
  }
  OpenPgpRequest request;
  request.sign = openpgp_sign;
  request.encrypt = openpgp_encrypt;
  const std::string domain = reader_paths.host_full_name;
  // The sender's key is the one of the From: address, unless the options name one.
  std::vector<std::string> from = list_addresses(
      header_field_value(message->substr(0, message->find("\n\n") + 1), "From"), domain);
  request.own_key = !options.pgpkey.empty() ? options.pgpkey
                    : !from.empty()         ? from.front()
                                            : sender_address();
  std::vector<const std::string*> lists = {&h.expanded_to, &h.expanded_cc};
  if (!h.bcc.empty()) lists.push_back(&h.expanded_bcc);
  for (const std::string* list : lists)
    for (std::string& address : list_addresses(*list, domain))
      request.recipients.push_back(address);
  put_line(LINES, 0, openpgp_encrypt ? "Encrypting..." : "Signing...");
  clear_to_eol();
  std::string sent, error;
  if (protect_outgoing(*message, request, sent, error) != 1) {
    show_error("%s The message is kept.", error.c_str());
    return std::nullopt;
  }
  platform::remove_file(data_path);
  auto out = create_fresh(data_path);
  if (!out || !out->puts(sent) || !out->close()) {
    show_error("Could not write %s (%s): the message was not sent.", shown_path(data_path).c_str(),
               system_error(errno).c_str());
    return std::nullopt;
  }
  return sent;
}

int compose_and_send(int include_original, bool edit) {
  ComposeHeaders& h = compose_headers;
  const std::string message_path = temp_file("tmpmail.tmp");
  encryption_key_count = 0;
  openpgp_sign = options.pgpsign != 0;
  openpgp_encrypt = options.pgpencrypt != 0;
  bool has_content = false;
  bool recalled = false;
  if (include_original != INCLUDE_FORM && options.userlevel != 0 && message_kept &&
      !cannot_open(message_path, "r+")) {
    put_line(LINES - 1, 0,
             include_original ? "Recall last kept message instead? (y/n) y"
                              : "Recall last kept message? (y/n) y");
    int key = read_key();
    recalled = key != 'n' && key != 'N';
    put_line(screen_state.row, screen_state.column, recalled ? "Yes." : "No.");
    message_kept = false;
    has_content = recalled;
  }
  std::unique_ptr<platform::DosFile> file;
  if (!recalled) {
    file = create_fresh(message_path);
    if (!file) {
      show_error("Could not create file %s (%s).", shown_path(message_path).c_str(),
                 system_error(errno).c_str());
      return 0;
    }
  }
  if (include_original == INCLUDE_FORM && !recalled) {
    file.reset();
    const std::string form = temp_file("tmpform.tmp");
    if (!platform::file_exists(form)) {
      set_error("Couldn't find forms file!");
      return 0;
    }
    platform::remove_file(message_path);
    platform::rename_file(form, message_path);
    has_content = true;
  } else if (include_original != INCLUDE_NOTHING && !recalled) {
    const MessageHeader* m = folder_state.message(folder_state.current);
    if (!options.attribution.empty() && m) {
      std::string attribution = options.attribution;
      size_t mark = attribution.find("%s");
      if (mark != std::string::npos) attribution.replace(mark, 2, m->from());
      file->puts(attribution + "\n");
    } else if (forward_in_progress) {
      file->puts("Forwarded message:\n");
    }
    copy_message(edit ? options.prefix : "", *file, options.noheader != 0, false, false);
    if (edit) has_content = true;
  }
  // In Extended Mode the composer writes the message file anew: a forwarded message waits in a
  // file of its own and is joined to the body as a part once it is composed.
  std::string forward_path;
  if (extended_mode && forward_in_progress && include_original == INCLUDE_CURRENT && !recalled) {
    forward_path = temp_file("tmpfwd.tmp");
    auto forwarded = create_fresh(forward_path);
    if (forwarded) copy_message("", *forwarded, false, false, false);
    file.reset();
    file = create_fresh(message_path);
    if (!forwarded || !forwarded->close() || !file) {
      show_error("Could not write file %s (%s).", shown_path(forward_path).c_str(),
                 system_error(errno).c_str());
      platform::remove_file(forward_path);
      return 0;
    }
  }
  const std::string& editor = options.editor.expanded;
  bool early_signature = has_content || (editor != "builtin" && editor != "none");
  bool late_signature = false;
  if (!recalled && include_original != INCLUDE_FORM) {
    if (early_signature) {
      if (file && append_signature(*file)) has_content = true;
    } else {
      // Not after the MIME composer's body: it would run into the body's last part.
      late_signature = !extended_mode;
    }
  }
  if (file && !file->close()) {
    show_error("Could not write file %s (%s).", shown_path(message_path).c_str(),
               system_error(errno).c_str());
    file.reset();
    platform::remove_file(message_path);
    return 0;
  }
  file.reset();
  if (edit) write_current_message_file();

  std::string copy_choice;
  if (options.copy) copy_choice = !options.savename ? "<" : options.forcename ? "=" : "=?";

  int result = 0;
  char step = edit ? 'e' : 0;
  bool edited_once = false;
  for (;;) {
    if (step == 'e') {
      result = 1;
      // A new message left as the editor found it is given up, as mail users expect.
      bool first_edit =
          !edited_once && !recalled && include_original != INCLUDE_FORM && !extended_mode;
      std::optional<std::string> before;
      if (first_edit) before = file_bytes(message_path);
      bool failed = extended_mode ? (front_end().compose_with_mime_composer(message_path), false)
                                  : invoke_editor(message_path, has_content);
      if (failed) {
        message_kept = true;
        return result;
      }
      edited_once = true;
      if (before && file_bytes(message_path) == before) {
        set_error("Aborted unmodified message.");
        message_kept = false;
        platform::remove_file(message_path);
        return result;
      }
    } else if (step == 'h') {
      edit_headers();
      result = 1;
    }
    int choice = confirm_send(message_path);
    if (choice == 'f') {
      message_kept = true;
      return 'f';
    }
    if (choice == 's' && extended_mode && forward_path.empty() && !mime_body_ready(message_path)) {
      message_kept = true;
      return result;
    }
    if (choice == 's') break;
    step = char(choice);
  }
  if (!forward_path.empty()) {
    // A composer that wrote nothing leaves the forwarded message as the whole body.
    platform::FileStat st;
    bool composed =
        !platform::stat_file(message_path, st) || st.size == 0 || mime_body_ready(message_path);
    if (!composed || !attach_forwarded_message(message_path, forward_path)) {
      if (composed)
        show_error("Could not write file %s (%s).", shown_path(message_path).c_str(),
                   system_error(errno).c_str());
      message_kept = true;
      return result;
    }
    platform::remove_file(forward_path);
  }
  auto message = platform::DosFile::open(message_path, "rb");
  if (!message) {
    show_error("Could not open reply file (%s).", system_error(errno).c_str());
    return result;
  }
  message_kept = false;

  if (count_bang_hops(h.to) > options.bounceback && options.bounceback > 0 &&
      include_original != INCLUDE_FORM) {
    put_line(LINES, 0, "\"Bounce\" a copy off the remote machine? (y/n) y");
    int key = read_key();
    bool yes = key == 'y' || key == 'Y';
    put_line(screen_state.row, screen_state.column, yes ? "Yes." : "No.");
    if (yes) {
      if (!h.expanded_cc.empty()) h.expanded_cc += ", ";
      h.expanded_cc += bounce_address(h.to, reader_paths.host_name, reader_paths.user_name);
    }
  }
  // The data file is written once on the guess that the text is plain ASCII, and again with
  // MIME labels only when the copy found that it is not; the folder copy then gets the labels
  // the sent message has.
  const std::string data_path = temp_file("deadmail");
  sending_shape = BodyShape{};
  std::unique_ptr<platform::DosFile> data;
  bool copied = false;
  for (int pass = 0; pass < 2; ++pass) {
    observed_shape = BodyShape{};
    message->rewind();
    data = write_header(data_path, false);
    if (!data) break;
    copied = copy_message_across(*message, *data, false);
    if (late_signature) {
      append_signature(*data);
      for (const std::string* signature_file :
           {&options.localsignature.expanded, &options.remotesignature.expanded}) {
        BodyShape signature = body_shape(*signature_file);
        if (!signature.eight_bit) continue;
        // Either file may have been appended: the text is UTF-8 only when both are.
        observed_shape.eight_bit = true;
        if (!signature.charset.valid_utf8()) observed_shape.charset.take(signature.charset);
      }
    }
    if (!needs_labels(observed_shape) || needs_labels(sending_shape) || extended_mode) break;
    data.reset();
    sending_shape = observed_shape;
  }
  if (data && !(data->close() && copied)) {
    // A short data file (a full disk) is never queued: the text stays for the next composition
    // and goes to the dead letters as well.
    int write_error = errno;
    data.reset();
    message.reset();
    platform::remove_file(data_path);
    sending_shape = BodyShape{};
    message_kept = true;
    keep_unsent_text(message_path, data_path, write_error);
    return result;
  }
  std::optional<std::string> sent_as;
  if (data && (openpgp_sign || openpgp_encrypt)) {
    data.reset();
    sent_as = protect_data_file(data_path);
    if (!sent_as) {
      // Nothing is queued; the text stays for the next composition.
      message.reset();
      platform::remove_file(data_path);
      sending_shape = BodyShape{};
      message_kept = true;
      return result;
    }
  }
  int status = 0;
  bool handed_over = false;
  if (data || sent_as) {
    data.reset();
    if (!copy_choice.empty())
      save_outgoing_copy(message_path, copy_choice, sent_as ? &*sent_as : nullptr);
    status = hand_off(data_path);
    handed_over = true;
    ++result;
  } else {
    show_error("Could not write header info for (%s).", h.expanded_to.c_str());
  }
  message.reset();
  if (handed_over) {
    if (status != 0) {
      if (startup_flags.send_only > 0)
        terminal_printf("\r\nmailer returned error status %d\r\n", status);
      else
        show_error("Mailer error, message still in file %s", shown_path(data_path).c_str());
    } else {
      // vantd sends it on its next round.
      set_error("Mail queued for sending.");
    }
  }
  sending_shape = BodyShape{};
  platform::remove_file(message_path);
  return result;
}

int send_message(std::string_view to, std::string_view cc, std::string_view subject,
                 bool edit_initially, bool want_in_reply_to) {
  ComposeHeaders& h = compose_headers;
  h = ComposeHeaders{};
  h.to = std::string(to);
  h.cc = std::string(cc);
  h.subject = std::string(subject);
  HeaderFields fields = fields_of(h);
  fields.copy = forward_in_progress ||
                (!h.to.empty() && startup_flags.send_only == 0 && options.autocopy != 0);
  fields.is_reply = !forward_in_progress && !h.to.empty() && startup_flags.send_only == 0;
  fields.edit = edit_initially ? 2 : 0;
  if (front_end().enter_details(fields) != 1) return 0;
  take_back(h.to, fields.to);
  take_back(h.subject, fields.subject);
  take_back(h.cc, fields.cc);
  h.expanded_to = expanded_address_list(h.to);
  h.expanded_cc = expanded_address_list(h.cc);
  extended_mode = fields.extended_mode != 0;
  if (fields.is_reply && want_in_reply_to && folder_state.current >= 1) {
    h.in_reply_to = in_reply_to_text(folder_state.current);
    h.references = references_of_reply(folder_state.current);
  }
  return compose_and_send(fields.copy ? INCLUDE_CURRENT : INCLUDE_NOTHING, fields.edit != 0);
}

}  // namespace orv
