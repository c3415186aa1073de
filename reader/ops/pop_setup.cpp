#include "reader/ops/pop_setup.h"

#include "reader/config/options.h"
#include "reader/core/reader_state.h"
#include "reader/screen/colours.h"
#include "reader/screen/line_input.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

namespace orv {

std::string pop_password;

namespace {

constexpr int answer_column = 12;

void write_in(ColourRole role, int row, std::string_view text) {
  move_cursor(row, 0);
  write_colour(role);
  put_line(row, 0, text);
  write_colour(ColourRole::normal);
}

}  // namespace

std::string scramble(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char byte = static_cast<unsigned char>(c);
    unsigned char low = byte & 0x7F;
    if (low >= '!' && low <= '~') c = char((byte & 0x80) | ('!' + '~' - low));
  }
  return out;
}

void pop_setup() {
  clear_screen();
  move_cursor(1, 0);
  write_colour(ColourRole::title);
  put_centred(1, "POP Server Setup");
  write_colour(ColourRole::normal);
  put_line_fmt(4, 0, "Username:   %s", reader_paths.user_name.c_str());
  write_in(ColourRole::prompt, LINES - 8,
           "Your username has been determined from the network software.");
  write_in(ColourRole::prompt, LINES - 6,
           "The POP server is the machine to which your mail is delivered. It will");
  write_in(ColourRole::prompt, LINES - 5, "normally be your departments mail server.");

  if (!options.popserver.empty()) {
    put_line_fmt(6, 0, "POP Server: %s", options.popserver.c_str());
  } else {
    put_line(6, 0, "POP Server:   ");
    std::string server;
    if (line_input(server, 6, answer_column, false, false) != 0 || server.empty()) return;
    options.popserver = server;
    pop_password.clear();
    options.popsignature.clear();
  }
  if (pop_password.empty()) {
    write_in(ColourRole::prompt, LINES - 3,
             "Note. passwd IS case sensitive! Becareful since it is not echoed!");
    put_line(8, 0, "Password:   ");
    std::string typed;
    if (line_input(typed, 8, answer_column, false, true) == 0)
      pop_password = typed.substr(0, pop_password_limit);
  }
  clear_screen();
}

int get_pop_password() {
  // An orv.rc of an older version may still hold the password: it is taken this once, for the
  // session, and never written back.
  if (!options.popsignature.empty()) {
    if (pop_password.empty()) pop_password = scramble(options.popsignature);
    options.popsignature.clear();
  }
  if (!pop_password.empty() && !options.popserver.empty()) return 0;
  if (options.popserver.empty()) pop_setup();
  if (!options.popserver.empty() && pop_password.empty()) pop_setup();
  if (options.popserver.empty() || pop_password.empty()) {
    set_error("POP Setup Aborted!");
    return 1;
  }
  return 0;
}

}  // namespace orv
