/*
 * Answers a form letter on the terminal. form_reply skips the message's header and the text before
 * the first "***", then walks the form section, copying text lines and typed answers into a
 * temporary form file. A field line is split by form_fields, asked field by field through
 * ask_field and laid out again by filled_field. The finished form file is closed before
 * compose_and_send runs with the header texts set in reader.compose_headers.
 */
#include "reader/compose/forms.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/compose/compose.h"
#include "reader/core/front_end.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

void strip_line_end(std::string& line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

// The current message's lines, read from the folder and never past the message's end: a form
// whose closing "***" is missing must not take the next messages of the folder into a reply.
class MessageLines {
 public:
  MessageLines(platform::DosFile& in, int lines) : in_(in), left_(lines) {}
  bool next(std::string& line) {
    line.clear();
    if (left_ <= 0 || !in_.gets(line, form_line_limit)) return false;
    // A line longer than the limit arrives in several pieces; only the piece with the newline
    // counts against the message's line total.
    if (line.ends_with('\n')) --left_;
    return true;
  }

 private:
  platform::DosFile& in_;
  int left_;
};

void new_line_on_screen(TextScreen& screen) { screen.write_text("\n\r"); }

void show_on_terminal(TextScreen& screen, std::string_view text) {
  screen.write_text(text);
  new_line_on_screen(screen);
}

// A line typed at the terminal, echoed as it is typed from where the cursor is; the erase
// character rubs out one character and puts back what was under it (`under` within the first
// `shown_width` columns, else a blank). False at the end of input.
bool read_typed_line(TextScreen& screen, std::string& line, char under, size_t shown_width) {
  // The start position is kept because the rub-out works out its column from it and the length
  // typed so far.
  const int row = screen.state.row, column = screen.state.column;
  line.clear();
  for (;;) {
    int key = screen.read_key();
    // Whatever was typed before the end of input is still in line; ask_field clears it, and the
    // multi-line loop doesn't write it.
    if (key == -1 || key == ctrl('D')) return false;
    if (key == '\r' || key == '\n') break;
    if (key == screen.state.erase_char || key == '\b' || key == platform::text::delete_key) {
      if (line.empty()) continue;
      line.pop_back();
      // With the field at column 10 and "abc" typed, the line shrinks to "ab" and column 12 is
      // overwritten. The second move is needed because writing the character advances the cursor.
      int at = column + int(line.size());
      screen.move_cursor(row, at);
      screen.write_char(line.size() < shown_width ? under : ' ');
      screen.move_cursor(row, at);
    } else if (key >= 0x20 && key < 256 && line.size() < form_line_limit) {
      line += char(key);
      screen.write_char(key);
    }
  }
  new_line_on_screen(screen);
  return true;
}

}  // namespace

FormLineKind form_line_kind(std::string_view line) {
  auto colons = std::count(line.begin(), line.end(), ':');
  if (colons == 0) return FormLineKind::text;
  // ":" alone or ":notes" is a multi-line field, while "Name:" and ":a:" are field lines.
  if (colons == 1 && line.starts_with(':')) return FormLineKind::multi_line_field;
  return FormLineKind::field_line;
}

// For "Name:    Age:" the first field gets width 4 from its four blanks. The second has none after
// its colon, so it runs to the right edge: 78 - 13 = 65.
std::vector<FormField> form_fields(std::string_view line, int field_count) {
  std::vector<FormField> fields;
  size_t p = 0;
  int tab_correction = 0;
  for (int n = 0; n < field_count; ++n) {
    size_t colon = line.find(':', p);
    if (colon == std::string_view::npos) break;
    FormField field;
    field.prompt = std::string(line.substr(p, colon - p));
    size_t j = colon - p + 1;
    while (p + j < line.size() && (line[p + j] == ' ' || line[p + j] == '\t')) {
      if (line[p + j] == '\t') {
        field.width += 8 - int(j % 8);
        // A tab is one character but may span several columns; the excess is summed so that the
        // right-edge width is counted in columns. In "Name:\tAge:" the tab at offset 5 is 3 wide
        // and adds 2, so "Age" gets 78 - (10 + 2) = 66.
        tab_correction += 7 - int(j % 8);
      } else {
        field.width += 1;
      }
      ++j;
    }
    p += j;
    // On a line that already reaches past column 78 this is zero or negative; ask_field then shows
    // no underscores and the answer isn't cut.
    if (field.width == 0) field.width = form_right_edge - int(p + size_t(tab_correction));
    fields.push_back(std::move(field));
  }
  return fields;
}

// With width 10, a 12-character answer is cut to 9 and gets one blank, and a 3-character answer
// gets seven blanks, both filling 10. An answer of exactly 10 isn't cut and still gets one blank,
// so the next prompt never touches it.
std::string filled_field(const FormField& field, std::string answer) {
  int width = field.width;
  if (width >= 1 && size_t(width) < answer.size()) answer.resize(size_t(width - 1));
  std::string padding = " ";
  while (int(answer.size() + padding.size() - 1) < width - 1) padding += ' ';
  return field.prompt + ": " + answer + padding;
}

void ask_field(TextScreen& screen, std::string_view prompt, std::string& answer_out, int width) {
  screen.write_text(prompt);
  screen.write_text(": ");
  // The answer is typed over the underscores of the field.
  size_t shown = width > 0 ? size_t(width) : 0;
  const int row = screen.state.row, column = screen.state.column;
  screen.write_text(std::string(shown, '_'));
  screen.move_cursor(row, column);
  if (!read_typed_line(screen, answer_out, '_', shown)) answer_out.clear();
  strip_line_end(answer_out);
  if (width >= 1 && size_t(width) < answer_out.size()) answer_out.resize(size_t(width - 1));
}

// The fields are written one after another on a single line, as in the form; the newline comes
// only after the last.
void fill_in_fields(TextScreen& screen, std::string_view line, platform::DosFile& form_file,
                    int field_count) {
  for (const FormField& field : form_fields(line, field_count)) {
    std::string answer;
    ask_field(screen, field.prompt, answer, field.width);
    form_file.puts(filled_field(field, answer));
    form_file.flush();
  }
  form_file.puts("\n");
}

bool form_reply(Reader& reader, const std::string& return_address, const std::string& subject) {
  TextScreen& screen = reader.screen;
  const FolderState& fs = reader.folder;
  const MessageHeader* m = fs.message(fs.current);
  if (!m || !fs.mail_file) return false;
  platform::DosFile& in = *fs.mail_file;
  in.clear_error();
  if (!in.seek(m->offset, SEEK_SET)) {
    screen.show_error("ORV [seek] couldn't read %lld bytes into file (%s).",
                      static_cast<long long>(m->offset),
                      platform::errno_description(errno).c_str());
    return false;
  }
  MessageLines lines(in, m->lines);
  std::string line;
  // The message's first line may be its own "From " separator. Any later one in the header means
  // the next message has begun. The empty line ends the header.
  for (bool first = true;; first = false) {
    if (!lines.next(line) || (!first && line.starts_with("From "))) {
      screen.set_error("No form in this message!?");
      return false;
    }
    strip_line_end(line);
    if (line.empty()) break;
  }
  // Text before the form section is passed over without being shown or copied.
  for (;;) {
    if (!lines.next(line) || line.starts_with("From ")) {
      screen.set_error("Badly constructed form.  Can't reply!");
      return false;
    }
    strip_line_end(line);
    if (line == "***") break;
  }
  std::string dir = reader.options.tmpdir.expanded;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '\\';
  const std::string form_path = dir + "tmpform.tmp";
  // Made fresh and the user's own: the filled-in form may hold what the user would not share.
  platform::remove_file(form_path);
  auto form = platform::DosFile::create_exclusive(form_path, false);
  if (!form) {
    screen.show_error("Can't open \"%s\" as output file! (%s).",
                      platform::native_path(form_path).c_str(),
                      platform::errno_description(errno).c_str());
    return false;
  }
  reader.front_end().show_terminal_for("Reply to form letter");
  screen.set_raw(false);
  screen.clear_screen();
  // Ends at the second "***" or when the message's counted lines run out; what was filled in by
  // then is still sent on.
  while (lines.next(line)) {
    strip_line_end(line);
    if (line == "***") break;
    switch (form_line_kind(line)) {
      case FormLineKind::text:
        show_on_terminal(screen, line);
        form->puts(line + "\n");
        break;
      case FormLineKind::multi_line_field: {
        show_on_terminal(screen,
                         "(Enter as many lines as needed, ending with a '.' by itself on a line)");
        // The "." that ends the field isn't written to the form. End of input ends the field as
        // well.
        std::string typed;
        while (read_typed_line(screen, typed, ' ', 0) && typed != ".") form->puts(typed + "\n");
        break;
      }
      case FormLineKind::field_line:
        fill_in_fields(screen, line, *form, int(std::count(line.begin(), line.end(), ':')));
        break;
    }
  }
  screen.set_raw(true);
  // Closed before composing, so that buffered answers are in the file when it is taken up as the
  // body.
  form->close();
  form.reset();
  // The other header texts stay as the last composition left them.
  ComposeHeaders& h = reader.compose_headers;
  // Both the typed and the expanded text are set, because no alias expansion is done here.
  h.to = return_address;
  h.expanded_to = return_address;
  h.subject = subject;
  // INCLUDE_FORM selects the form as the body, and false skips the initial edit. The result itself
  // is dropped, so a composition cancelled by the user also returns true.
  ComposeOutcome outcome = compose_and_send(reader, INCLUDE_FORM, false);
  reader.message_kept = outcome.message_kept;
  return true;
}

}  // namespace orv
