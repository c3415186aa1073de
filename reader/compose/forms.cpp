/*
 * Answers a form found in the current message. form_reply skips the message header, finds the form
 * between two "***" lines and copies it to a temporary file, asking for the fields as it goes.
 * form_line_kind decides how each line is treated; for a line with fields, fill_in_fields has
 * form_fields split it, ask_field read each answer and filled_field lay it out. The result goes to
 * compose_and_send through the shared compose_headers and the closed file.
 */
#include "reader/compose/forms.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/compose/compose.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/screen/keys.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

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
    // A line longer than the limit arrives in pieces, and only the piece with the newline uses up
    // a line of the count.
    if (line.ends_with('\n')) --left_;
    return true;
  }

 private:
  platform::DosFile& in_;
  int left_;
};

void new_line_on_screen() { write_text("\n\r"); }

void show_on_terminal(std::string_view text) {
  write_text(text);
  new_line_on_screen();
}

// A line typed at the terminal, echoed as it is typed from where the cursor is; the erase
// character rubs out one character and puts back what was under it (`under` within the first
// `shown_width` columns, else a blank). False at the end of input.
bool read_typed_line(std::string& line, char under, size_t shown_width) {
  // The starting column is kept because erasing works out its place from it: with "abc" typed from
  // column 10, the erase blanks column 12 and leaves the cursor there.
  const int row = screen_state.row, column = screen_state.column;
  line.clear();
  for (;;) {
    int key = read_key();
    // What was typed so far stays in `line`, so the caller must discard it on false.
    if (key == -1 || key == ctrl('D')) return false;
    if (key == '\r' || key == '\n') break;
    if (key == screen_state.erase_char || key == '\b' || key == platform::text::delete_key) {
      if (line.empty()) continue;
      line.pop_back();
      int at = column + int(line.size());
      move_cursor(row, at);
      write_char(line.size() < shown_width ? under : ' ');
      move_cursor(row, at);
    } else if (key >= 0x20 && key < 256 && line.size() < form_line_limit) {
      line += char(key);
      write_char(key);
    }
  }
  new_line_on_screen();
  return true;
}

}  // namespace

// The colons alone decide: "Thank you" is text, ":" asks for many lines, and "Name: Age:" holds
// two fields.
FormLineKind form_line_kind(std::string_view line) {
  auto colons = std::count(line.begin(), line.end(), ':');
  if (colons == 0) return FormLineKind::text;
  if (colons == 1 && line.starts_with(':')) return FormLineKind::multi_line_field;
  return FormLineKind::field_line;
}

// The blanks after a colon give the field its width; the last field usually has none and runs to
// the right edge.
std::vector<FormField> form_fields(std::string_view line, int field_count) {
  std::vector<FormField> fields;
  size_t p = 0;
  int tab_correction = 0;
  for (int n = 0; n < field_count; ++n) {
    size_t colon = line.find(':', p);
    if (colon == std::string_view::npos) break;
    FormField field;
    field.prompt = std::string(line.substr(p, colon - p));
    // `j` counts from the start of this prompt, just past its colon. In "Name:\tAge:" it is 5 at
    // the tab, so the field is 3 wide and the correction 2, the columns a tab takes beyond its one
    // character.
    size_t j = colon - p + 1;
    while (p + j < line.size() && (line[p + j] == ' ' || line[p + j] == '\t')) {
      if (line[p + j] == '\t') {
        field.width += 8 - int(j % 8);
        tab_correction += 7 - int(j % 8);
      } else {
        field.width += 1;
      }
      ++j;
    }
    p += j;
    // For "Age" in that line p is 10 and the correction 2, so 12 columns are already used. The
    // width can come out zero or negative on a long line; the users of it then neither cut nor pad
    // the answer to a width.
    if (field.width == 0) field.width = form_right_edge - int(p + size_t(tab_correction));
    fields.push_back(std::move(field));
  }
  return fields;
}

// With width 10, "Bob" gets 7 blanks, and a 12-character answer is cut to 9 and gets one. At least
// one blank always follows, keeping the next prompt apart.
std::string filled_field(const FormField& field, std::string answer) {
  int width = field.width;
  if (width >= 1 && size_t(width) < answer.size()) answer.resize(size_t(width - 1));
  std::string padding = " ";
  while (int(answer.size() + padding.size() - 1) < width - 1) padding += ' ';
  return field.prompt + ": " + answer + padding;
}

void ask_field(std::string_view prompt, std::string& answer_out, int width) {
  write_text(prompt);
  write_text(": ");
  // The answer is typed over the underscores of the field.
  size_t shown = width > 0 ? size_t(width) : 0;
  const int row = screen_state.row, column = screen_state.column;
  write_text(std::string(shown, '_'));
  move_cursor(row, column);
  // End of input counts as an empty answer, dropping a half-typed one.
  if (!read_typed_line(answer_out, '_', shown)) answer_out.clear();
  strip_line_end(answer_out);
  if (width >= 1 && size_t(width) < answer_out.size()) answer_out.resize(size_t(width - 1));
}

// The fields are asked one after another but written as one line, so the newline comes only after
// the last.
void fill_in_fields(std::string_view line, platform::DosFile& form_file, int field_count) {
  for (const FormField& field : form_fields(line, field_count)) {
    std::string answer;
    ask_field(field.prompt, answer, field.width);
    form_file.puts(filled_field(field, answer));
    form_file.flush();
  }
  form_file.puts("\n");
}

// Returns 0 when no form was filled in, and 1 once one was, whatever compose_and_send answered.
int form_reply(const std::string& return_address, const std::string& subject) {
  FolderState& fs = folder_state;
  const MessageHeader* m = fs.message(fs.current);
  if (!m || !fs.mail_file) return 0;
  platform::DosFile& in = *fs.mail_file;
  in.clear_error();
  if (!in.seek(m->offset, SEEK_SET)) {
    show_error("ORV [seek] couldn't read %lld bytes into file (%s).",
               static_cast<long long>(m->offset), platform::errno_description(errno).c_str());
    return 0;
  }
  MessageLines lines(in, m->lines);
  std::string line;
  for (bool first = true;; first = false) {
    // The first line read may be the message's own "From " separator; a later one would start
    // another message.
    if (!lines.next(line) || (!first && line.starts_with("From "))) {
      set_error("No form in this message!?");
      return 0;
    }
    strip_line_end(line);
    if (line.empty()) break;
  }
  for (;;) {
    if (!lines.next(line) || line.starts_with("From ")) {
      set_error("Badly constructed form.  Can't reply!");
      return 0;
    }
    strip_line_end(line);
    // Body text before the opening marker is skipped and does not reach the reply.
    if (line == "***") break;
  }
  std::string dir = options.tmpdir.expanded;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '\\';
  const std::string form_path = dir + "tmpform.tmp";
  // Made fresh and the user's own: the filled-in form may hold what the user would not share.
  platform::remove_file(form_path);
  auto form = platform::DosFile::create_exclusive(form_path, false);
  if (!form) {
    show_error("Can't open \"%s\" as output file! (%s).", platform::native_path(form_path).c_str(),
               platform::errno_description(errno).c_str());
    return 0;
  }
  front_end().show_terminal_for("Reply to form letter");
  // Nothing between here and the switch back to raw mode may return early, or the terminal would
  // stay in the wrong mode.
  set_raw(false);
  clear_screen();
  while (lines.next(line)) {
    strip_line_end(line);
    if (line == "***") break;
    switch (form_line_kind(line)) {
      case FormLineKind::text:
        show_on_terminal(line);
        form->puts(line + "\n");
        break;
      case FormLineKind::multi_line_field: {
        show_on_terminal("(Enter as many lines as needed, ending with a '.' by itself on a line)");
        // Ctrl-D ends the entry just as "." does; neither the dot nor an unfinished line is
        // written.
        std::string typed;
        while (read_typed_line(typed, ' ', 0) && typed != ".") form->puts(typed + "\n");
        break;
      }
      case FormLineKind::field_line:
        fill_in_fields(line, *form, int(std::count(line.begin(), line.end(), ':')));
        break;
    }
  }
  set_raw(true);
  // Closed first, so that all the answers are written out before compose_and_send runs.
  form->close();
  form.reset();
  ComposeHeaders& h = compose_headers;
  h.to = return_address;
  // The return address is used as it is, without going through the aliases.
  h.expanded_to = return_address;
  h.subject = subject;
  compose_and_send(INCLUDE_FORM, false);
  return 1;
}

}  // namespace orv
