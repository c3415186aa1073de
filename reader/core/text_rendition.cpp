/*
 * Finds the readable text of a message that is HTML or multipart/alternative and returns it as
 * UTF-8 lines. message_text_rendition reads the message from the folder, text_part_of picks a part
 * and decoded_lines undoes its encoding. Plain text is then finished, while HTML goes to
 * render_html, which runs the mailcap's viewer on temporary files. An empty result means there is
 * no rendition, and error_r is filled only when render_html fails.
 */
#include "reader/core/text_rendition.h"

#include "common/auto_view.h"
#include "common/body_fields.h"
#include "common/body_text.h"
#include "common/charset.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/process/shell_command.h"
#include "platform/process/task_list.h"
#include "platform/process/win_exec.h"
#include "platform/text/utf8.h"
#include "platform/win/win.h"
#include "reader/core/message_header.h"

namespace orv {

namespace {

struct RawPart {
  BodyFields header;
  std::vector<std::string> lines;
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The parts of a multipart body between its delimiter lines (RFC 2046 5.1.1); the preamble
// and epilogue are dropped.
std::vector<RawPart> split_parts(const std::vector<std::string>& body,
                                 const std::string& boundary) {
  std::vector<RawPart> parts;
  // An empty boundary would make the delimiter a bare "--", which the usual signature line "-- "
  // also matches once trimmed.
  if (boundary.empty()) return parts;
  const std::string delimiter = "--" + boundary;
  bool in_part = false, in_header = false;
  for (const std::string& raw : body) {
    std::string_view line = trimmed(raw);
    if (line.starts_with(delimiter)) {
      std::string_view rest = line.substr(delimiter.size());
      if (rest == "--") break;
      // Only an exact delimiter starts a part. With the boundary "abc", the line "--abc-in" leaves
      // the rest "-in" and stays content, so a nested multipart with a longer boundary survives to
      // be split later.
      if (rest.empty()) {
        parts.emplace_back();
        in_part = in_header = true;
        continue;
      }
    }
    if (!in_part) continue;
    if (in_header) {
      if (line.empty())
        in_header = false;
      else
        parts.back().header.note(raw);
      continue;
    }
    // Kept untrimmed, since trailing characters belong to the encoded text that decoded_lines
    // works on.
    parts.back().lines.push_back(raw);
  }
  return parts;
}

std::string type_of(const BodyFields& h) {
  std::string t = content_type_only(h.content_type);
  return t.empty() ? "text/plain" : t;
}

TextPart make_part(TextPart::Kind kind, const BodyFields& h, std::vector<std::string> lines) {
  TextPart p;
  p.kind = kind;
  p.content_type = h.content_type;
  p.transfer_encoding = h.transfer_encoding;
  p.lines = std::move(lines);
  return p;
}

bool blank(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    for (char c : l)
      if (c != ' ' && c != '\t' && c != '\r') return false;
  return true;
}

// An HTML part of an alternative: the last one (the richest), also inside a multipart/related.
std::optional<TextPart> html_among(const std::vector<RawPart>& parts) {
  std::optional<TextPart> found;
  for (const RawPart& p : parts) {
    std::string type = type_of(p.header);
    if (type == "text/html") {
      found = make_part(TextPart::Kind::html, p.header, p.lines);
    } else if (type == "multipart/related" || type == "multipart/alternative") {
      auto inner =
          html_among(split_parts(p.lines, header_parameter(p.header.content_type, "boundary")));
      // A nested multipart replaces an earlier find only when it holds HTML itself; otherwise the
      // earlier one stands.
      if (inner) found = std::move(inner);
    }
  }
  return found;
}

std::string expand(std::string_view command, const std::string& file, std::string_view type,
                   std::string_view content_type) {
  std::string out;
  for (size_t i = 0; i < command.size(); ++i) {
    if (command[i] != '%' || i + 1 >= command.size()) {
      if (command[i] != '%') out += command[i];
      continue;
    }
    // An unknown code is dropped together with its percent sign. File name, type and parameters
    // are shell-quoted, so blanks in them do not split them into several arguments.
    char code = command[++i];
    if (code == '%') {
      out += '%';
    } else if (code == 's') {
      out += platform::shell_quoted(file);
    } else if (code == 't') {
      out += platform::shell_quoted(type);
    } else if (code == '{') {
      size_t close = command.find('}', i);
      if (close == std::string_view::npos) break;
      std::string name(command.substr(i + 1, close - i - 1));
      // The HTML is handed over in UTF-8, whatever the message said.
      std::string value = name == "charset" ? "UTF-8" : header_parameter(content_type, name);
      out += platform::shell_quoted(value);
      i = close;
    }
  }
  return out;
}

std::optional<std::string> read_file(const std::string& name) {
  auto in = platform::DosFile::open(name, "rb");
  if (!in) return std::nullopt;
  std::string text, line;
  while (line.clear(), in->gets(line)) text += line;
  return text;
}

// Runs the shell command line hidden (no terminal, standard input from /dev/null) and waits,
// keeping messages moving; its exit status, or -1 when it could not start.
int run_hidden(const std::string& command_line, const std::string& out, const std::string& err,
               int width) {
  namespace win = platform::win;
  // The words after the script become $0 and $1, so the two file names need no quoting. exec
  // redirects the shell itself, which covers the whole command line, pipelines included.
  std::vector<std::string> argv = {"/bin/sh", "-c", "exec >\"$0\" 2>\"$1\"\n" + command_line, out,
                                   err};
  int handle =
      platform::start_program(argv, platform::kStartHidden, {"COLUMNS=" + std::to_string(width)});
  // As with WinExec, a value below 32 is an error code and not a handle.
  if (handle < 32) return -1;
  constexpr unsigned timer_id = 0x7e02;
  // GetMessage waits until a message comes. The timer brings one every 250 ms, so the end of the
  // program is noticed even when nothing else happens.
  win::SetTimer(0, timer_id, 250);
  win::MSG msg;
  while (platform::IsTask(handle) && win::GetMessage(&msg)) {
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
  }
  win::KillTimer(0, timer_id);
  int status = -1;
  platform::task_exit_status(handle, status);
  return status;
}

// For "warning", "bad tag" and two empty lines the result is "bad tag": line feeds and blanks at
// the end go before the last line feed is looked for.
std::string last_line(const std::string& text) {
  std::string_view t = trimmed(text);
  while (!t.empty() && t.back() == '\n') t = trimmed(t.substr(0, t.size() - 1));
  size_t nl = t.rfind('\n');
  return std::string(nl == std::string_view::npos ? t : t.substr(nl + 1));
}

}  // namespace

TextPart text_part_of(std::string_view content_type, std::string_view transfer_encoding,
                      const std::vector<std::string>& body) {
  BodyFields top;
  top.content_type = content_type;
  top.transfer_encoding = transfer_encoding;
  std::string type = content_type_only(content_type);
  if (type == "text/html") return make_part(TextPart::Kind::html, top, body);
  if (type != "multipart/alternative") return {};
  std::vector<RawPart> parts = split_parts(body, header_parameter(content_type, "boundary"));
  for (const RawPart& p : parts) {
    if (type_of(p.header) != "text/plain") continue;
    TextPart plain = make_part(TextPart::Kind::plain, p.header, p.lines);
    // Plain text wins over HTML, but only if it shows something, and that can be told only after
    // decoding: a quoted-printable line "=20" looks filled yet decodes to a single blank. The part
    // is returned still encoded, and the caller decodes it again. Plain parts inside nested
    // multiparts are not considered.
    if (!blank(decoded_lines(plain))) return plain;
  }
  if (auto html = html_among(parts)) return std::move(*html);
  return {};
}

std::vector<std::string> decoded_lines(const TextPart& part) {
  // Decoded as plain text of the part's charset, whatever its subtype.
  std::string charset = header_parameter(part.content_type, "charset");
  std::string as_plain = "text/plain";
  if (!charset.empty()) as_plain += "; charset=\"" + charset + "\"";
  BodyText body(as_plain, part.transfer_encoding);
  std::vector<std::string> out;
  if (!body.changes_text()) {
    out = part.lines;
  } else {
    for (const std::string& l : part.lines) body.line(l, out);
    body.finish(out);
  }
  for (std::string& l : out) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!platform::text::is_valid_utf8(l)) l = valid_utf8(l);
  }
  return out;
}

std::optional<std::vector<std::string>> render_html(const std::string& command,
                                                    std::string_view content_type,
                                                    const std::vector<std::string>& html,
                                                    const std::string& temp_dir, int width,
                                                    std::string& error_r) {
  std::string base = temp_dir.empty() ? "tarvh" : temp_dir + "\\tarvh";
  std::string in_name = base + ".html", out_name = base + ".out", err_name = base + ".err";
  std::vector<std::string> text;
  bool made = true;
  for (const std::string& name : {in_name, out_name, err_name}) {
    // create_exclusive fails on an existing file, so one left by an earlier run has to go first.
    platform::remove_file(name);
    auto f = platform::DosFile::create_exclusive(name, true);
    if (!f) {
      made = false;
      break;
    }
    if (name == in_name)
      for (const std::string& l : html) f->puts(l + "\n");
    if (!f->close()) made = false;
  }
  if (!made) {
    error_r = "Couldn't write " + platform::native_path(in_name) + " for the HTML viewer.";
  } else {
    std::string line = expand(command, platform::native_path(in_name), "text/html", content_type);
    int status =
        run_hidden(line, platform::native_path(out_name), platform::native_path(err_name), width);
    std::optional<std::string> out = read_file(out_name);
    if (status != 0 || !out || out->empty()) {
      std::string why = last_line(read_file(err_name).value_or(""));
      // The exit status is named only when positive, -1 meaning that none is known. Status 3 with
      // "bad tag" as the last error line gives "The HTML viewer of the mailcap failed (exit status
      // 3): bad tag".
      error_r = "The HTML viewer of the mailcap failed" +
                (status > 0 ? " (exit status " + std::to_string(status) + ")" : "") +
                (why.empty() ? "." : ": " + why);
    } else {
      std::string_view rest = *out;
      while (!rest.empty()) {
        // A line feed at the very end adds no empty line: "a" and "b", each with its line feed,
        // give two lines. Without a final line feed the rest is the last line.
        size_t nl = rest.find('\n');
        std::string l(rest.substr(0, nl));
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!platform::text::is_valid_utf8(l)) l = valid_utf8(l);
        text.push_back(std::move(l));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
      }
    }
  }
  // Reached after failures too, so the message text is not left behind in the temporary directory.
  for (const std::string& name : {in_name, out_name, err_name}) platform::remove_file(name);
  // Output that is not empty gives at least one line, so text is empty only where error_r was set
  // above.
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::vector<std::string>> message_text_rendition(const MessageHeader& h,
                                                               platform::DosFile& in,
                                                               const std::string& temp_dir,
                                                               int width, std::string& error_r) {
  in.clear_error();
  if (!in.seek(h.offset, SEEK_SET)) return std::nullopt;
  BodyFields header;
  std::vector<std::string> body;
  bool in_header = true, first = true;
  std::string line;
  for (int read = 0; read < h.lines;) {
    line.clear();
    if (!in.gets(line)) break;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // As the folder reader counts them: a long line counts once per 511 characters.
    read += line.size() > 511 ? int((line.size() + 510) / 511) : 1;
    // Only the very first line can be the mailbox separator; a later "From " is kept as part of
    // the message.
    bool separator = first && line.starts_with("From ");
    first = false;
    if (separator) continue;
    if (in_header) {
      if (line.empty()) {
        in_header = false;
        std::string type = content_type_only(header.content_type);
        // Messages of other types leave here, before any of the body is read.
        if (type != "text/html" && type != "multipart/alternative") return std::nullopt;
      } else {
        header.note(line);
      }
      continue;
    }
    body.push_back(line);
  }
  TextPart part = text_part_of(header.content_type, header.transfer_encoding, body);
  if (part.kind == TextPart::Kind::none) return std::nullopt;
  // HTML becomes UTF-8 here, which is the charset that expand names to the viewer.
  std::vector<std::string> text = decoded_lines(part);
  if (part.kind == TextPart::Kind::plain) return text;
  std::optional<std::string> command = auto_view_command("text/html");
  // Having no viewer configured is not reported: error_r stays as it was.
  if (!command) return std::nullopt;
  return render_html(*command, part.content_type, text, temp_dir, width, error_r);
}

}  // namespace orv
