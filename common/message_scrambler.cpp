/*
 * Derives the rotor machine's tables from a key and runs lines through them. build_key_block()
 * must come before set_up_cipher(), and both before cipher_line(). Rotor positions carry over from
 * line to line, so lines must be unscrambled in the order they were scrambled, from the same
 * start.
 */
#include "common/message_scrambler.h"

#include <numeric>
#include <utility>

namespace orv {

namespace {

// Fixed parts of the set-up, the same for every run and both directions: changing any of them
// makes every message scrambled before unreadable.
constexpr int8_t key_block_byte_9 = 0x4f;   // 'O'
constexpr int8_t key_block_byte_12 = 0x56;  // 'V'
constexpr uint32_t running_seed = 0x2b67;
constexpr uint32_t running_multiplier = 1103515245u;
constexpr uint32_t running_mask = 0x7fff;

// One step of the 15-bit running value; the product wraps as 32-bit two's complement does.
uint32_t advance(uint32_t running, int8_t add) {
  return (static_cast<uint32_t>(static_cast<int32_t>(add)) + running * running_multiplier) &
         running_mask;
}

}  // namespace

void build_key_block(std::string_view key, CipherState& state) {
  state.key_block.fill(0);
  for (size_t i = 0; i < 8 && i < key.size(); ++i) state.key_block[i] = static_cast<int8_t>(key[i]);
  state.key_block[9] = key_block_byte_9;
  // The first two key characters are used a second time; byte 8 stays 0.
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
  // The running value goes on from the pairing into the rotors, so the order of these loops is
  // part of the result.
  std::iota(state.reflector.begin(), state.reflector.end(), uint8_t{0});
  std::iota(state.pairing.begin(), state.pairing.end(), uint8_t{0});
  for (int f = 0; f < cipher_symbols; ++f) {
    running = advance(running, state.key_block[f % key_block_size]);
    std::swap(state.pairing[running % cipher_symbols], state.pairing[f]);
  }
  // The pairing is a permutation, so each symbol lands in exactly one swapped pair. The reflector
  // therefore undoes itself, and with it the whole machine.
  for (int f = 0; f < cipher_symbols; f += 2)
    std::swap(state.reflector[state.pairing[f]], state.reflector[state.pairing[f + 1]]);
  for (size_t j = 0; j < state.rotor.size(); ++j) {
    auto& rotor = state.rotor[j];
    for (int k = 0; k < cipher_symbols; ++k) {
      running = advance(running, state.key_block[k % key_block_size]);
      std::swap(rotor[k], rotor[running % cipher_symbols]);
    }
    // Needs the finished rotor: if rotor[5] is 20, inverse[20] is 5.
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
    // Adding cipher_symbols before the remainder keeps the value from going negative.
    x = (state.reflector[(x + offset) % cipher_symbols] - offset + cipher_symbols) % cipher_symbols;
    for (int i = 3; i >= 0; --i)
      x = (state.inverse[i][x] - state.position[i] + cipher_symbols) % cipher_symbols;
    // Rotor 0 steps with each character and carries on wrapping: positions 93, 0 become 0, 1.
    for (int i = 0; i < 4; ++i) {
      if (++state.position[i] < cipher_symbols) break;
      state.position[i] = 0;
    }
    offset = (offset + 1) % cipher_symbols;
    // The result stays within the alphabet, so the reverse pass skips the same bytes and steps
    // alike.
    byte = static_cast<char>(x + 0x20);
  }
}

void restart_key_stream(CipherState& state) {
  build_key_block(state.remembered_key, state);
  set_up_cipher(state);
}

}  // namespace orv
