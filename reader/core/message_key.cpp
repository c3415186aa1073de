/*
 * Reads a key from the screen, keeps it in the reader's cipher and runs section lines through that
 * cipher. Prompting stores the key and starts the key stream; a later restart reuses the stored
 * key without asking again.
 */
#include "reader/core/message_key.h"

#include <string>
#include <string_view>

#include "common/message_scrambler.h"
#include "reader/core/reader.h"

namespace orv {

namespace {

std::string ask_key(TextScreen& screen, const char* prompt) {
  screen.put_line(screen.lines - 1, 0, prompt);
  screen.clear_to_eol();
  std::string key;
  // Whatever the field holds when the editor returns is the key.
  screen.line_input(key, screen.lines - 1, static_cast<int>(std::string_view(prompt).size()), false,
                    true);
  // Cut before the caller compares, so two entries that differ only past key_field_limit count as
  // equal.
  if (key.size() > key_field_limit) key.resize(key_field_limit);
  return key;
}

}  // namespace

void prompt_for_key(Reader& reader, bool encrypting) {
  TextScreen& screen = reader.screen;
  reader.front_end().show_terminal_for("Message key");
  std::string first;
  bool told = false;
  for (;;) {
    first = ask_key(screen, encrypting ? "Enter encryption key: " : "Enter decryption key: ");
    if (!encrypting) break;
    std::string second = ask_key(screen, "Please enter it again: ");
    // Two empty entries agree as well, which ends the loop with an empty key.
    if (first == second) break;
    // Shown above the prompt row until the keys agree, so the repeated prompt does not hide it.
    screen.set_error("Your keys were not the same!");
    screen.put_centred(screen.lines - 2, screen.error_text);
    told = true;
    screen.clear_error();
  }
  // The mismatch text outlives clear_error() on its row, so it is wiped here once the keys agree.
  if (told) {
    screen.move_cursor(screen.lines - 2, 0);
    screen.clear_to_eol();
  }
  reader.cipher.remembered_key = first.substr(0, remembered_key_limit);
  // Has to follow the assignment, since the stream is set up from remembered_key.
  restart_key_stream(reader.cipher);
  screen.move_cursor(screen.lines - 1, 0);
  screen.clear_to_eol();
  screen.clear_error();
}

void restart_scrambler(Reader& reader) { restart_key_stream(reader.cipher); }

void scramble_line(Reader& reader, std::string& line) { cipher_line(line, reader.cipher); }

}  // namespace orv
