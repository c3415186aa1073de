/*
 * Turns a key into cipher tables and runs lines through them. build_key_block lays the key out as
 * 13 bytes, set_up_cipher shuffles the tables from them and zeroes the rotor positions, and
 * cipher_line needs both done first. Positions carry over from line to line, so lines must be
 * unscrambled in the order they were scrambled, starting from a fresh set-up.
 */
#include "reader/compose/encode.h"

#include <numeric>
#include <utility>

#include "reader/core/front_end.h"
#include "reader/core/reader_state.h"
#include "reader/screen/line_input.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

namespace orv {

CipherState cipher_state;

namespace {

// Fixed parts of the set-up, the same for every run and both directions: changing any of them
// makes every message scrambled before unreadable.
constexpr int8_t key_block_byte_9 = 0x4f;   // 'O'
constexpr int8_t key_block_byte_12 = 0x56;  // 'V'
constexpr uint32_t running_seed = 0x2b67;
constexpr uint32_t running_multiplier = 1103515245u;
constexpr uint32_t running_mask = 0x7fff;
constexpr size_t remembered_key_limit = 255;

// One step of the 15-bit running value; the product wraps as 32-bit two's complement does.
uint32_t advance(uint32_t running, int8_t add) {
  // The sign matters: a key byte of 0xff is added as -1, not 255, which changes the low 15 bits.
  return (static_cast<uint32_t>(static_cast<int32_t>(add)) + running * running_multiplier) &
         running_mask;
}

std::string ask_key(const char* prompt) {
  put_line(LINES - 1, 0, prompt);
  clear_to_eol();
  std::string key;
  // Whatever the field holds when the editor returns is the key.
  line_input(key, LINES - 1, static_cast<int>(std::string_view(prompt).size()), false, true);
  if (key.size() > key_field_limit) key.resize(key_field_limit);
  return key;
}

}  // namespace

// Unused bytes stay 0, and so does byte 8. The key "ab" fills bytes 0 and 1 and again 10 and 11.
void build_key_block(std::string_view key, CipherState& state) {
  state.key_block.fill(0);
  for (size_t i = 0; i < 8 && i < key.size(); ++i) state.key_block[i] = static_cast<int8_t>(key[i]);
  state.key_block[9] = key_block_byte_9;
  state.key_block[10] = key.empty() ? 0 : static_cast<int8_t>(key[0]);
  state.key_block[11] = key.size() < 2 ? 0 : static_cast<int8_t>(key[1]);
  state.key_block[12] = key_block_byte_12;
}

void set_up_cipher(CipherState& state) {
  state.position.fill(0);
  for (auto& rotor : state.rotor) std::iota(rotor.begin(), rotor.end(), uint8_t{0});
  uint32_t running = running_seed;
  for (uint32_t i = 0; i < key_block_size; ++i)
    running = (i + running * static_cast<uint32_t>(static_cast<int32_t>(state.key_block[i]))) &
              running_mask;
  std::iota(state.reflector.begin(), state.reflector.end(), uint8_t{0});
  std::iota(state.pairing.begin(), state.pairing.end(), uint8_t{0});
  // Swapping keeps the table a permutation. The running value carries on into the rotors below, so
  // reordering the draws would change every table.
  for (int f = 0; f < cipher_symbols; ++f) {
    running = advance(running, state.key_block[f % key_block_size]);
    std::swap(state.pairing[running % cipher_symbols], state.pairing[f]);
  }
  // Each symbol is swapped exactly once, so the reflector undoes itself: with pairing starting 5,
  // 9, entry 5 becomes 9 and entry 9 becomes 5.
  for (int f = 0; f < cipher_symbols; f += 2)
    std::swap(state.reflector[state.pairing[f]], state.reflector[state.pairing[f + 1]]);
  for (size_t j = 0; j < state.rotor.size(); ++j) {
    auto& rotor = state.rotor[j];
    for (int k = 0; k < cipher_symbols; ++k) {
      running = advance(running, state.key_block[k % key_block_size]);
      std::swap(rotor[k], rotor[running % cipher_symbols]);
    }
    for (int k = 0; k < cipher_symbols; ++k) state.inverse[j][rotor[k]] = static_cast<uint8_t>(k);
  }
}

void cipher_line(std::string& text, CipherState& state) {
  int offset = 0;
  for (char& byte : text) {
    if (byte == '\0') break;
    auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code > 0x7d) continue;
    int x = code - 0x20;
    for (int i = 0; i < 4; ++i) x = state.rotor[i][(x + state.position[i]) % cipher_symbols];
    // Adding the alphabet size keeps the difference from going negative. With offset 3 and
    // reflector entries 0 and 1 paired, 92 looks up entry 1 and gives 0 - 3 + 94 = 91; 91 looks up
    // entry 0 and gives 92 again.
    x = (state.reflector[(x + offset) % cipher_symbols] - offset + cipher_symbols) % cipher_symbols;
    for (int i = 3; i >= 0; --i)
      x = (state.inverse[i][x] - state.position[i] + cipher_symbols) % cipher_symbols;
    // The first rotor steps after each character; after 94 characters it is back at 0 and the
    // second stands at 1.
    for (int i = 0; i < 4; ++i) {
      if (++state.position[i] < cipher_symbols) break;
      state.position[i] = 0;
    }
    offset = (offset + 1) % cipher_symbols;
    byte = static_cast<char>(x + 0x20);
  }
}

// An encryption key is typed twice because a typing slip would leave the message unreadable; a
// decryption key is taken as typed.
void prompt_for_key(bool encrypting) {
  front_end().show_terminal_for("Message key");
  std::string first;
  bool told = false;
  for (;;) {
    first = ask_key(encrypting ? "Enter encryption key: " : "Enter decryption key: ");
    if (!encrypting) break;
    std::string second = ask_key("Please enter it again: ");
    if (first == second) break;
    // Shown above the prompt row until the keys agree, so the repeated prompt does not hide it.
    set_error("Your keys were not the same!");
    put_centred(LINES - 2, error_text);
    told = true;
    clear_error();
  }
  if (told) {
    move_cursor(LINES - 2, 0);
    clear_to_eol();
  }
  cipher_state.remembered_key = first.substr(0, remembered_key_limit);
  build_key_block(cipher_state.remembered_key);
  set_up_cipher();
  move_cursor(LINES - 1, 0);
  clear_to_eol();
  clear_error();
}

// Needed between messages because cipher_line leaves the rotors advanced; the user is not asked
// again.
void restart_key_stream() {
  build_key_block(cipher_state.remembered_key);
  set_up_cipher();
}

}  // namespace orv
