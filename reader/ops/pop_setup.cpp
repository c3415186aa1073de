/*
 * Collects the server name and password that a POP fetch needs, on a full-screen form, and decodes
 * a password held in popsignature. get_pop_password first uses what the session and the options
 * already hold and calls pop_setup only for what is lacking. Both work on the same fields of the
 * reader, popserver, popsignature and pop_password, where an empty string means not known.
 */
#include "reader/ops/pop_setup.h"

#include "reader/core/reader.h"
#include "reader/screen/colours.h"

namespace orv {

namespace {

// "Username:   " and "Password:   " are 12 characters long, so typed answers line up with the user
// name shown above them.
constexpr int answer_column = 12;

// Sets the colour back to normal afterwards, so that text written next does not take on `role`.
void write_in(TextScreen& screen, ColourRole role, int row, std::string_view text) {
  screen.move_cursor(row, 0);
  screen.write_colour(role);
  screen.put_line(row, 0, text);
  screen.write_colour(ColourRole::normal);
}

}  // namespace

std::string scramble(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char byte = static_cast<unsigned char>(c);
    unsigned char low = byte & 0x7F;
    // The codes of "!" and "~" add up to 159, so 'A' (65) becomes '^' (94) and '^' becomes 'A'
    // again. The result stays within seven bits, and the high bit is put back beside it.
    if (low >= '!' && low <= '~') c = char((byte & 0x80) | ('!' + '~' - low));
  }
  return out;
}

void pop_setup(Reader& reader) {
  reader.screen.clear_screen();
  reader.screen.move_cursor(1, 0);
  reader.screen.write_colour(ColourRole::title);
  reader.screen.put_centred(1, "POP Server Setup");
  reader.screen.write_colour(ColourRole::normal);
  reader.screen.put_line_fmt(4, 0, "Username:   %s", reader.paths.user_name.c_str());
  write_in(reader.screen, ColourRole::prompt, reader.screen.lines - 8,
           "Your username has been determined from the network software.");
  write_in(reader.screen, ColourRole::prompt, reader.screen.lines - 6,
           "The POP server is the machine to which your mail is delivered. It will");
  write_in(reader.screen, ColourRole::prompt, reader.screen.lines - 5,
           "normally be your departments mail server.");

  if (!reader.options.popserver.empty()) {
    reader.screen.put_line_fmt(6, 0, "POP Server: %s", reader.options.popserver.c_str());
  } else {
    reader.screen.put_line(6, 0, "POP Server:   ");
    std::string server;
    // An abandoned or empty answer leaves the server, password and popsignature as they were.
    if (reader.screen.line_input(server, 6, answer_column, false, false) != 0 || server.empty())
      return;
    reader.options.popserver = server;
    // A password belongs to the server it was given for, so naming a new server drops both the one
    // in memory and the stored one.
    reader.pop_password.clear();
    reader.options.popsignature.clear();
  }
  if (reader.pop_password.empty()) {
    write_in(reader.screen, ColourRole::prompt, reader.screen.lines - 3,
             "Note. passwd IS case sensitive! Becareful since it is not echoed!");
    reader.screen.put_line(8, 0, "Password:   ");
    std::string typed;
    // Input past 31 characters is cut off. An abandoned input leaves the password empty, which is
    // how the callers notice it.
    if (reader.screen.line_input(typed, 8, answer_column, false, true) == 0)
      reader.pop_password = typed.substr(0, pop_password_limit);
  }
  reader.screen.clear_screen();
}

int get_pop_password(Reader& reader) {
  // An orv.rc of an older version may still hold the password: it is taken this once, for the
  // session, and never written back.
  if (!reader.options.popsignature.empty()) {
    // A password already typed in this session wins over the stored one.
    if (reader.pop_password.empty()) reader.pop_password = scramble(reader.options.popsignature);
    reader.options.popsignature.clear();
  }
  if (!reader.pop_password.empty() && !reader.options.popserver.empty()) return 0;
  if (reader.options.popserver.empty()) pop_setup(reader);
  // Asks for the password alone when the server is known, which also gives a second try after a
  // form that ended with a server but no password.
  if (!reader.options.popserver.empty() && reader.pop_password.empty()) pop_setup(reader);
  if (reader.options.popserver.empty() || reader.pop_password.empty()) {
    reader.screen.set_error("POP Setup Aborted!");
    return 1;
  }
  return 0;
}

}  // namespace orv
