#pragma once
// The message scrambler: a rotor machine over the 94 characters from blank to '}', four rotors
// stepping like an odometer and a reflector whose offset moves with each character of a line.
// It is its own inverse: the same key from the same starting state turns clear lines into
// scrambled ones and back. It is no encryption by today's standards; it is kept exactly so
// that old scrambled messages still open.
//
// Contract: nothing fails. Any text is a key (only its first 8 characters count); any line can
// be processed; a wrong key gives unreadable text. The machine holds no state but the one passed
// in (the reader keeps its own: Reader::cipher; the key is asked for by reader/core/message_key).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

inline constexpr int cipher_symbols = 94;  // 0x20 ... 0x7D
inline constexpr size_t key_field_limit = 47;
inline constexpr size_t key_block_size = 13;

struct CipherState {
  std::array<std::array<uint8_t, cipher_symbols>, 4> rotor{};
  std::array<std::array<uint8_t, cipher_symbols>, 4> inverse{};
  std::array<uint8_t, cipher_symbols> reflector{};
  std::array<uint8_t, cipher_symbols> pairing{};
  std::array<uint16_t, 4> position{};
  std::string remembered_key;  // at most 255 characters
  std::array<int8_t, key_block_size> key_block{};
};

inline constexpr size_t remembered_key_limit = 255;

void build_key_block(std::string_view key, CipherState& state);
// Rotor, inverse and reflector tables from the key block; the positions back to 0.
void set_up_cipher(CipherState& state);
// Sets the machine up again from its remembered key: the next line starts the key stream anew.
void restart_key_stream(CipherState& state);
// Scrambles or unscrambles one line in place; bytes outside the alphabet (a trailing newline
// among them) pass unchanged and do not step the rotors.
void cipher_line(std::string& text, CipherState& state);

}  // namespace orv
