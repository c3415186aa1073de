#include "reader/core/pager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "common/body_fields.h"
#include "common/body_text.h"
#include "common/charset.h"
#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/text/printf_string.h"
#include "platform/text/utf8.h"
#include "reader/config/options.h"
#include "reader/core/address_tail.h"
#include "reader/core/error_names.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/header_display.h"
#include "reader/core/message_key.h"
#include "reader/core/mime_kind.h"
#include "reader/core/openpgp_reading.h"
#include "reader/core/reader.h"
#include "reader/core/text_rendition.h"
#include "reader/core/weed.h"
#include "reader/core/zone_text.h"
#include "reader/screen/colours.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

using platform::text::printf_string;

constexpr size_t longest_line = 2559;
constexpr size_t longest_piece = 511 * 128;
constexpr int tab_spacing = 8;
constexpr const char* form_rule =
    "\n------------------------------------------------------------------------------\n";

// A line that fills the width leaves the grid's cursor in the last column while the cursor
// bookkeeping has moved on (and would swallow the line break); bring the grid along so the
// next line does not overwrite this one.
void write_screen_line(TextScreen& screen, std::string_view line) {
  std::string_view text = line;
  bool breaks = text.ends_with("\n\r");
  if (breaks) text.remove_suffix(2);
  screen.write_text(text);
  if (!breaks) return;
  if (screen.state.wrapped) {
    screen.write_raw("\r\n");
    screen.state.wrapped = false;
  } else {
    screen.write_text("\n\r");
  }
}

const char* kind_word(const MessageHeader& h) {
  if (h.status & DELETED) return "[deleted]";
  if (h.status & FORM_LETTER) return "Form";
  return "Message";
}

// "%s%-*.*s%s": the middle padded or cut to what the two ends leave of the width (in
// columns, so a UTF-8 name takes its place).
std::string three_part_line(Reader& reader, const std::string& left, const std::string& middle,
                            const std::string& right) {
  int room = std::max(0, reader.screen.columns - platform::text::text_width(left) -
                             platform::text::text_width(right));
  return left + platform::text::fit_columns(middle, room) + right;
}

std::string title_left(Reader& reader, const MessageHeader& h, int n) {
  return printf_string("%s %d/%d  ", kind_word(h), n, reader.folder.message_count);
}

std::string title_middle(Reader& reader, const MessageHeader& h, bool& shows_to_r) {
  std::string who;
  shows_to_r = address_tail(reader, h.from(), who, h.to());
  return printf_string("%s %s", shows_to_r ? "To" : "From", who.c_str());
}

void strip_line_end(std::string& line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

// The lines a line (without its line end) counts for in the message's line count: the folder
// reader counts a line of more than 511 characters as one per 511 of them.
int counted_lines(std::string_view line) {
  // This must agree with the folder reader, or the display would stop short or run into the next
  // message. 511 characters count as 1, 512 as (512 + 510) / 511 = 2, and 1023 as 3.
  return line.size() > 511 ? int((line.size() + 510) / 511) : 1;
}

void show_title_lines(Reader& reader, const MessageHeader& h, int n) {
  bool shows_to = false;
  std::string middle = title_middle(reader, h, shows_to);
  std::string day(h.day()), month(h.month()), time(h.time()), zone(zone_text(h.time_zone()));
  std::string right =
      printf_string("  %s %s '%d at %s %s", month.c_str(), day.c_str(),
                    std::atoi(std::string(h.year()).c_str()), time.c_str(), zone.c_str());
  reader.screen.move_cursor(1, 0);
  reader.screen.write_colour(ColourRole::title);
  pager_text(reader, three_part_line(reader, title_left(reader, h, n), middle, right) + "\n");
  reader.screen.write_colour(ColourRole::normal);

  std::string subject(h.subject());
  bool subject_written = false;
  if (!subject.empty() && weeded(reader.options.weedout, "Subject:")) {
    int pad = std::max(0, (reader.screen.columns - platform::text::text_width(subject)) / 2);
    pager_text(reader, printf_string("%*s%s\n", pad, "", subject.c_str()));
    subject_written = true;
  } else {
    pager_text(reader, "\n");
  }
  std::string to(h.to());
  if (!shows_to && weeded(reader.options.weedout, "To:") && !to.empty() &&
      to != reader.paths.user_name) {
    const char* prefix = subject_written ? "\n" : "";
    // 60 characters, however many bytes they take.
    to.resize(platform::text::prefix_characters(to, 60));
    pager_text(reader, printf_string("%s(message addressed to %s)\n", prefix, to.c_str()));
  }
  std::string note;
  if (h.status & PRIVATE)
    note = "\n(** This message is tagged Private";
  else if (h.status & CONFIDENTIAL)
    note = "\n(** This message is tagged Company Confidential";
  if (h.status & URGENT) {
    if (!note.empty())
      note += (h.status & EXPIRED) ? ", Urgent" : " and Urgent";
    else
      note = "\n(** This message is tagged Urgent";
  }
  if (h.status & EXPIRED)
    note += note.empty() ? "\n(** This message has Expired" : ", and has Expired";
  if (!note.empty()) pager_text(reader, note + " **)\n");
  pager_text(reader, "\n");
}

// Reads one piece of a line of at most longest_piece characters into line_r (cleared first);
// ends_r tells whether the piece ends its line. False at the end of the file.
bool read_line_piece(platform::DosFile& in, std::string& line_r, bool& ends_r) {
  line_r.clear();
  if (!in.gets(line_r, longest_piece)) return false;
  ends_r = !line_r.empty() && line_r.back() == '\n';
  // A piece that fills the buffer just before its line feed still ends its line.
  if (!ends_r && line_r.size() == longest_piece) {
    int next = in.getc();
    if (next == '\n') {
      ends_r = true;
    } else if (next >= 0) {
      in.ungetc(next);
    }
  }
  return true;
}

// The prompt at the end of a message; the key typed there.
int end_of_message_prompt(TextScreen& screen) {
  screen.move_cursor(screen.lines, 0);
  screen.start_standout();
  screen.write_text(" Command ('i' to return to index): ");
  screen.end_standout();
  return screen.read_key();
}

// The message's lines without its separators, each ended by one line feed, for the viewer.
bool write_mime_temp_file(Reader& reader, const MessageHeader& h, const std::string& name) {
  platform::DosFile& in = *reader.folder.mail_file;
  if (!in.seek(h.offset, SEEK_SET)) return false;
  platform::remove_file(name);
  auto out = platform::DosFile::create_exclusive(name, true);
  if (!out) return false;
  std::string line;
  bool line_start = true, dropping = false;
  for (int i = 0, read = 0; read < h.lines; ++i) {
    // A very long line is copied in pieces of whole 511-character parts (bounded memory).
    bool ends = false;
    if (!read_line_piece(in, line, ends)) break;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (ends)
      for (int cr = 0; cr < 2 && !line.empty() && line.back() == '\r'; ++cr) line.pop_back();
    bool first_piece = line_start;
    line_start = ends;
    read += first_piece ? counted_lines(line) : int((line.size() + 510) / 511);
    if (first_piece)
      dropping = (i == 0 && line.starts_with("From ")) || line.starts_with("\x01\x01");
    if (dropping) continue;  // a separator line, all its pieces
    if (ends) line += '\n';
    out->puts(line);
  }
  return out->close();
}

// Handles the header's end for a MIME, PGP or PEM message. True when the viewer took over.
bool hand_over_special(Reader& reader, const MessageHeader& h, int& state) {
  if (state == 2 && ask_pgp(reader) != 2) state = 0;
  if (state == 3 && ask_pem(reader) != 3) state = 0;
  if (state == 0) return false;
  platform::DosFile& in = *reader.folder.mail_file;
  int64_t resume = in.tell();
  std::string name = mime_temp_file_name(reader.options.tmpdir.expanded);
  if (!write_mime_temp_file(reader, h, name)) {
    reader.screen.show_error("Couldn't write the message to %s for the MIME viewer.",
                             platform::native_path(name).c_str());
    in.seek(resume, SEEK_SET);
    return false;
  }
  if (state == 1) {
    view_with_mime_viewer(reader, name);
    return true;
  }
  if (state == 2) decode_pgp(name);
  if (state == 3) decode_pem(name);
  in.clear_error();
  in.seek(resume, SEEK_SET);
  return false;
}

std::optional<std::vector<std::string>> text_rendition_of(Reader& reader, const MessageHeader& h) {
  std::string error;
  std::optional<std::vector<std::string>> text = message_text_rendition(
      h, *reader.folder.mail_file, reader.options.tmpdir.expanded, reader.screen.columns, error);
  if (!error.empty()) reader.screen.set_error(error);
  return text;
}

// The empty line that ends the header, then the text in place of the body; the "more" prompt
// counts what is left of it.
template <typename Show>
int show_rendition(Reader& reader, std::string& header_end, std::vector<std::string>& text,
                   Show& show) {
  reader.pager.total_lines = reader.pager.lines_shown + int(text.size());
  if (int k = show(header_end, false)) return k;
  for (std::string& l : text) {
    ++reader.pager.lines_shown;
    if (int k = show(l, true)) return k;
  }
  return 0;
}

// ---- OpenPGP messages: shown from what GnuPG made of them, under status lines of our own.

// The message's lines without its separators, each ended by one line feed; only its header
// when `header_only`.
std::string message_text(Reader& reader, const MessageHeader& h, bool header_only) {
  platform::DosFile& in = *reader.folder.mail_file;
  std::string text, line;
  if (!in.seek(h.offset, SEEK_SET)) return text;
  for (int i = 0, read = 0; read < h.lines; ++i) {
    line.clear();
    if (!in.gets(line)) break;
    strip_line_end(line);
    read += counted_lines(line);
    if ((i == 0 && line.starts_with("From ")) || line.starts_with("\x01\x01")) continue;
    text += line;
    text += '\n';
    if (header_only && line.empty()) break;
  }
  return text;
}

// A status line in reverse video across the screen: the pager shows every control character of
// a message as ^X, so no message text can draw one.
int openpgp_status_line(Reader& reader, const std::string& line) {
  // One bar per screen line, a column short of the edge so the line break stays the pager's.
  int width = std::max(1, reader.screen.columns - 1);
  std::string_view rest = line;
  std::string piece;
  int key = 0;
  while (key == 0 && !rest.empty()) {
    format_screen_line(rest, piece, width - 1);
    if (piece.ends_with("\n\r")) piece.resize(piece.size() - 2);
    std::string bar = " " + piece;
    int shown = platform::text::text_width(bar);
    if (shown < width) bar.append(size_t(width - shown), ' ');
    // The terminal window keeps a cell's attribute from when the cell was last cleared, not
    // from the character written in it: the row is cleared in reverse video, then written.
    reader.screen.start_standout();
    reader.screen.clear_to_eol();
    reader.screen.write_text(bar);
    reader.screen.end_standout();
    key = pager_text(reader, "\n");
  }
  return key;
}

// True when the message was an OpenPGP one and has been shown; key_r is the key that ended it.
bool show_openpgp_message(Reader& reader, const MessageHeader& h, int n, bool weeding, int& key_r) {
  if (!reader.folder.mail_file) return false;
  platform::DosFile& in = *reader.folder.mail_file;
  in.clear_error();
  // Only a message that may be one is read whole.
  if (!may_be_openpgp(h.content_kind == PGP_BLOCK, message_text(reader, h, true))) return false;
  std::string message = message_text(reader, h, false);
  OpenPgpReading reading;
  if (!read_openpgp_message(message, reading)) return false;
  pager_start(reader, h.lines);
  reader.screen.clear_screen();
  if (reader.options.titles && weeding) show_title_lines(reader, h, n);
  int key = 0;
  for (const std::string& text :
       openpgp_header_lines(reader.options.weedout, message, weeding, reader.screen.columns))
    if (key == 0) key = pager_text(reader, text + "\n");
  if (key == 0) key = pager_text(reader, "\n");
  for (const std::string& status : reading.status_lines)
    if (key == 0) key = openpgp_status_line(reader, status);
  if (key == 0) key = pager_text(reader, "\n");
  if (key == 0 && reading.for_viewer) {
    if (!reader.environment.has("NOTARVO") && ask_multimedia(reader) == 1) {
      // The clear text exists only in this private file, and only while the viewer runs.
      std::string name = mime_temp_file_name(reader.options.tmpdir.expanded);
      platform::remove_file(name);
      auto out = platform::DosFile::create_exclusive(name, true);
      bool written = out && out->puts(reading.viewer_message) && out->close();
      out.reset();
      if (written) view_with_mime_viewer(reader, name);
      platform::remove_file(name);
      if (!written)
        reader.screen.show_error("Couldn't write the message to %s for the MIME viewer.",
                                 platform::native_path(name).c_str());
      key_r = 0;
      return true;
    }
    key = pager_lines(reader, reading.entity_text);
  }
  for (const std::string& text : reading.text_lines)
    if (key == 0) key = pager_lines(reader, text + "\n");
  if (key == 0) key = end_of_message_prompt(reader.screen);
  key_r = (key == 'i' || key == 'q' || key < 0) ? 0 : key;
  return true;
}

}  // namespace

namespace {

// The message's lines from its offset on, paged: header fields weeded and decoded, a form
// letter's sections, the body decoded or replaced by `as_text`. The key that stopped it, or 0;
// handed_over_r is set when the MIME viewer took the message over instead.
int show_message_lines(Reader& reader, MessageHeader& h, bool weeding, int state,
                       std::optional<std::vector<std::string>>& as_text, bool& handed_over_r) {
  platform::DosFile& in = *reader.folder.mail_file;
  bool form = (h.status & FORM_LETTER) != 0;
  int section = (form && weeding) ? 1 : 0;
  int remaining = h.lines;
  bool in_header = true, skipping_continuation = false, first_line = true;
  int key = 0;
  std::string line;
  BodyFields body_header;
  std::unique_ptr<BodyText> body;  // set when the body is shown decoded
  std::vector<std::string> decoded;
  bool unscrambling = false;
  // One line of text for the screen; a line that comes out of a transfer encoding is never a
  // separator.
  auto show = [&](std::string& text, bool from_body_text) -> int {
    if (text == "[encode]" || text == "[clear]") {
      unscrambling = text == "[encode]";
      return 0;
    }
    if (unscrambling) scramble_line(reader, text);
    if (!platform::text::is_valid_utf8(text)) text = valid_utf8(text);
    if (form && weeding) {
      if (text.starts_with("***")) {
        ++section;
        return pager_text(reader, form_rule);
      }
      if (section == 1 || section == 3) return 0;
    }
    if (text.starts_with("\x01\x01")) text = " ";
    text += '\n';
    return from_body_text ? pager_lines(reader, text) : pager_text(reader, text);
  };
  auto show_decoded = [&]() -> int {
    for (std::string& d : decoded) {
      if (int k = show(d, body->undoes_transfer_encoding())) return k;
    }
    return 0;
  };
  // A header field is shown once it is whole, decoded over its continuation lines.
  std::vector<std::string> field;
  auto show_field = [&]() -> int {
    if (field.empty()) return 0;
    std::vector<std::string> shown = header_display_lines(field, reader.screen.columns);
    field.clear();
    for (std::string& text : shown) {
      if (int k = show(text, false)) return k;
    }
    return 0;
  };
  bool piece_ended = true;
  while (remaining > 0) {
    // A very long line comes in pieces of whole 511-character parts, so that memory stays
    // bounded; each piece shows as a line of its own.
    bool continues = !piece_ended;
    if (!read_line_piece(in, line, piece_ended)) {
      reader.screen.set_error("Premature end of file!");
      break;
    }
    strip_line_end(line);
    // The rest of a long line: its 511-character parts, and nothing to show when only its
    // line end was left.
    if (continues && line.empty()) continue;
    bool first_line_read = first_line;
    first_line = false;
    int counted = continues ? int((line.size() + 510) / 511) : counted_lines(line);
    remaining -= counted;
    reader.pager.lines_shown += counted;
    if (in_header && line.empty()) {
      in_header = false;
      skipping_continuation = false;
      if ((key = show_field()) != 0) break;
      if (state != 0 && hand_over_special(reader, h, state)) {
        handed_over_r = true;
        return 0;
      }
      if (as_text) {
        key = show_rendition(reader, line, *as_text, show);
        break;
      }
      body = std::make_unique<BodyText>(body_header.content_type, body_header.transfer_encoding);
      if (!body->changes_text()) body.reset();
      if ((key = show(line, false)) != 0) break;
      continue;
    }
    if (in_header) {
      body_header.note(line);
      bool continuation = line.starts_with(' ') || line.starts_with('\t');
      if (continuation && skipping_continuation) continue;
      if (continuation && !field.empty()) {
        field.push_back(line);
        continue;
      }
      if (!continuation) {
        if ((key = show_field()) != 0) break;
        skipping_continuation = false;
        if (weeding && weeded(reader.options.weedout, line)) {
          skipping_continuation = true;
          continue;
        }
      }
      // The message's own separator shows as a blank line; a body line that begins "From "
      // is text.
      if (first_line_read && line.starts_with("From ")) line = " ";
      if (!first_line_read && !continuation) {
        field.push_back(line);  // shown once its continuation lines are in
        continue;
      }
    } else if (body) {
      decoded.clear();
      body->line(line, decoded);
      if ((key = show_decoded()) != 0) break;
      continue;
    }
    if ((key = show(line, false)) != 0) break;
  }
  if (key == 0) key = show_field();
  if (key == 0 && body) {
    decoded.clear();
    body->finish(decoded);
    key = show_decoded();
  }

  return key;
}

}  // namespace

int show_message_with(Reader& reader, int n, bool weeding) {
  FolderState& fs = reader.folder;
  if (n < 1 || n > fs.message_count || !fs.mail_file) return 0;
  MessageHeader& h = *fs.message(n);
  if (h.status & (NEW | UNREAD)) {
    h.status &= ~(NEW | UNREAD);
    h.status_changed = 1;
  }

  if (int key = 0; show_openpgp_message(reader, h, n, weeding, key)) return key;

  // HTML and alternative mail read as text here rather than in the MIME viewer.
  std::optional<std::vector<std::string>> as_text = text_rendition_of(reader, h);
  int state = 0;
  if (!as_text && !reader.environment.has("NOTARVO") &&
      (h.content_kind == NEEDS_MIME_VIEWER || content_type_of_message(reader.folder, h)) &&
      ask_multimedia(reader) == 1)
    state = 1;
  if (h.content_kind == PGP_BLOCK) state = 2;
  if (h.content_kind == PEM_BLOCK) state = 3;

  platform::DosFile& in = *fs.mail_file;
  in.clear_error();
  if (!in.seek(h.offset, SEEK_SET)) {
    reader.screen.show_error("ORV failed seeking %lld bytes into file (%s).",
                             static_cast<long long>(h.offset), error_name_of(errno).c_str());
    return 0;
  }
  if (h.encrypted) prompt_for_key(reader, false);

  pager_start(reader, h.lines);
  reader.screen.clear_screen();
  if (reader.options.titles && weeding) show_title_lines(reader, h, n);

  bool handed_over = false;
  int key = show_message_lines(reader, h, weeding, state, as_text, handed_over);
  if (handed_over) return 0;
  if (key == 0) key = end_of_message_prompt(reader.screen);
  return (key == 'i' || key == 'q' || key < 0) ? 0 : key;
}

int show_message(Reader& reader, int n) {
  return show_message_with(reader, n, reader.options.weed != 0);
}
int show_message_unweeded(Reader& reader, int n) { return show_message_with(reader, n, false); }

void pager_start(Reader& reader, int total_lines) {
  reader.pager.lines_left = reader.screen.lines - 1;
  reader.pager.lines_shown = 0;
  reader.pager.page = 1;
  reader.pager.total_lines = total_lines;
  reader.pager.rebuild_title = true;
  pager_title(reader, 1);
}

void pager_title(Reader& reader, int page) {
  const MessageHeader* h = reader.folder.message(reader.folder.current);
  if (!reader.pager.rebuild_title || h == nullptr) return;
  bool shows_to = false;
  std::string middle = title_middle(reader, *h, shows_to);
  reader.front_end().set_terminal_caption(
      three_part_line(reader, title_left(reader, *h, reader.folder.current), middle,
                      printf_string("  Page %d", page)));
}

bool format_screen_line(std::string_view& cursor, std::string& out, int width) {
  out.clear();
  int column = 0;
  // Where the line may break at a word boundary: after the last blank that follows text.
  size_t break_out = 0;
  std::string_view break_cursor;
  bool text_seen = false;
  auto take_line_end = [&] {
    if (!cursor.empty() && (cursor.front() == '\n' || cursor.front() == '\r'))
      cursor.remove_prefix(1);
  };
  // The screen line is full: it ends after its last word that fits, and the blanks where it
  // breaks are not carried to the next line.
  auto full = [&] {
    if (break_out > 0 && break_out < out.size()) {
      out.resize(break_out);
      cursor = break_cursor;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    size_t blanks = 0;
    while (blanks < cursor.size() && cursor[blanks] == ' ') ++blanks;
    if (blanks > 0) {
      cursor.remove_prefix(blanks);
      take_line_end();
    }
    out += "\n\r";
    return false;
  };
  while (!cursor.empty()) {
    unsigned char c = static_cast<unsigned char>(cursor.front());
    if (c == '\n' || c == '\r') {
      cursor.remove_prefix(1);
      out += "\n\r";
      return false;
    }
    if (c == '\f') {
      cursor.remove_prefix(1);
      take_line_end();
      return true;
    }
    if (column >= width) {
      if (!cursor.empty() && (cursor.front() == '\n' || cursor.front() == '\r')) {
        out += "\n\r";
        take_line_end();
        return false;
      }
      return full();
    }
    if (c == '\t') {
      int next = (column / tab_spacing + 1) * tab_spacing;
      if (next > width) return full();
      out.append(next - column, ' ');
      column = next;
      if (text_seen) {
        break_out = out.size();
        break_cursor = cursor.substr(1);
      }
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      ++column;
      if (c == ' ' && text_seen) {
        break_out = out.size();
        break_cursor = cursor.substr(1);
      }
      text_seen = text_seen || c != ' ';
    } else if (c >= 0x80) {
      // UTF-8 takes the columns its character shows in; a byte that starts no character is
      // a '?'.
      platform::text::DecodedChar d = platform::text::decode_at(cursor, 0);
      bool shown = d.valid && !platform::text::is_terminal_control(d.code);
      int w = shown ? platform::text::char_width(d.code) : 1;
      if (column + w > width) return full();
      if (shown) {
        out.append(cursor.substr(0, size_t(d.length)));
      } else {
        out += '?';
      }
      column += w;
      text_seen = true;
      cursor.remove_prefix(size_t(d.length));
      continue;
    } else {
      if (column + 2 > width) return full();
      out += '^';
      out += c == 127 ? '?' : static_cast<char>(c + 64);
      column += 2;
      text_seen = true;
    }
    cursor.remove_prefix(1);
  }
  return false;
}

int pager_text(Reader& reader, std::string_view text) {
  if (text.starts_with("\x01\x01")) text = " \n";
  return pager_lines(reader, text);
}

int pager_lines(Reader& reader, std::string_view text) {
  PagerState& p = reader.pager;
  std::string screen_line;
  reader.screen.carriage_return();
  for (;;) {
    while (p.lines_left > 0) {
      bool form_feed = format_screen_line(text, screen_line, reader.screen.columns);
      write_screen_line(reader.screen, screen_line);
      if (form_feed) {
        reader.screen.clear_to_eos();
        p.lines_left = 0;
      } else {
        --p.lines_left;
      }
      if (text.empty()) return 0;
    }
    int remaining = p.total_lines - p.lines_shown;
    int percent = p.total_lines > 0 ? p.lines_shown * 100 / p.total_lines : 100;
    bool one = remaining == 1;
    reader.screen.move_cursor(reader.screen.lines, 0);
    reader.screen.start_standout();
    switch (reader.options.userlevel) {
      case 0:
        reader.screen.write_text(
            printf_string(" There %s %d line%s left (%d%%). Press <space> for more, or 'i' to "
                          "return. ",
                          one ? "is" : "are", remaining, one ? "" : "s", percent));
        break;
      case 1:
        reader.screen.write_text(
            printf_string(" %s%d line%s more (%d%%). Press <space> for more, 'i' to return. ", "",
                          remaining, one ? "" : "s", percent));
        break;
      default:
        reader.screen.write_text(printf_string(" %s%d line%s more (you've seen %d%%) ", "",
                                               remaining, one ? "" : "s", percent));
    }
    reader.screen.end_standout();
    int key = reader.screen.read_key();
    if (key == '\n' || key == '\r') {
      p.lines_left = 1;
      reader.screen.carriage_return();
      reader.screen.clear_to_eol();
    } else if (key == ' ') {
      p.lines_left = reader.screen.lines;
      if (reader.options.clear_pages) {
        reader.screen.clear_screen();
        ++p.page;
        p.rebuild_title = true;
        pager_title(reader, p.page);
      } else {
        reader.screen.move_cursor(reader.screen.lines, 0);
        reader.screen.clear_to_eol();
      }
    } else {
      return key;
    }
    reader.screen.carriage_return();
  }
}

bool content_type_of_message(const FolderState& folder, const MessageHeader& h) {
  if (!folder.mail_file) return false;
  platform::DosFile& in = *folder.mail_file;
  in.clear_error();
  if (!in.seek(h.offset, SEEK_SET)) return false;
  std::string line;
  for (int i = 0; i < h.lines; ++i) {
    line.clear();
    if (!in.gets(line, longest_line)) break;
    strip_line_end(line);
    if (line.empty()) break;
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!line.starts_with("content-type:")) continue;
    std::string_view value(line);
    value.remove_prefix(13);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (needs_mime_viewer(value)) return true;
  }
  return false;
}

int ask_multimedia(Reader& reader) { return reader.front_end().ask_multimedia(); }
int ask_pgp(Reader& reader) { return reader.front_end().ask_pgp(); }
int ask_pem(Reader& reader) { return reader.front_end().ask_pem(); }
int view_with_mime_viewer(Reader& reader, const std::string& file) {
  return reader.front_end().view_with_mime_viewer(file);
}
int decode_pgp(const std::string& /*file*/) { return 0; }
int decode_pem(const std::string& /*file*/) { return 0; }

std::string mime_temp_file_name(std::string_view temp_dir) {
  std::string dir(temp_dir);
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir.empty() ? "tarvo.tmp" : dir + "\\tarvo.tmp";
}

}  // namespace orv
