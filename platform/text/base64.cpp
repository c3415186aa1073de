/*
 * Turns bytes into base64 through a table of character pairs, and decodes base64 text that may
 * arrive in pieces cut at any point. The decoder holds up to three characters of an unfinished
 * group in group_ and have_ from one feed to the next. Call finish after the last feed: it settles
 * the held characters by the reading mode and leaves the decoder ready for another text.
 */
#include "platform/text/base64.h"

#include <array>
#include <cstring>

namespace platform::text {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of each character; 0xFF for characters outside the alphabet.
constexpr std::array<unsigned char, 256> make_values() {
  std::array<unsigned char, 256> t{};
  for (auto& v : t) v = 0xFF;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  return t;
}
constexpr std::array<unsigned char, 256> kValues = make_values();

int value_of(unsigned char c) { return kValues[c] == 0xFF ? -1 : kValues[c]; }

bool is_white(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Two output characters for every 12 bits: a whole group is two lookups.
constexpr std::size_t kPairs = 4096;
// The index is 12 bits: its upper six pick the first character, its lower six the second. Index
// 0x4D6 is 19 * 64 + 22, so it gives "TW".
constexpr std::array<char, 2 * kPairs> make_pairs() {
  std::array<char, 2 * kPairs> t{};
  for (std::size_t i = 0; i < kPairs; ++i) {
    t[2 * i] = kAlphabet[i >> 6];
    t[2 * i + 1] = kAlphabet[i & 63];
  }
  return t;
}
constexpr std::array<char, 2 * kPairs> kPairTable = make_pairs();

}  // namespace

char* encode_base64_into(const unsigned char* in, std::size_t n, char* out) {
  const char* pairs = kPairTable.data();
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    std::size_t v = (std::size_t(in[i]) << 16) | (std::size_t(in[i + 1]) << 8) | in[i + 2];
    std::memcpy(out, pairs + 2 * (v >> 12), 2);
    std::memcpy(out + 2, pairs + 2 * (v & 0xFFF), 2);
    out += 4;
  }
  // One or two bytes remain, a missing second one counting as zero bits. The single byte 0x4D
  // gives 19, then 16, then padding: "TQ==".
  if (i < n) {
    unsigned b1 = in[i], b2 = i + 1 < n ? in[i + 1] : 0;
    *out++ = kAlphabet[b1 >> 2];
    *out++ = kAlphabet[((b1 & 3) << 4) | (b2 >> 4)];
    *out++ = i + 1 < n ? kAlphabet[(b2 & 0x0F) << 2] : '=';
    *out++ = '=';
  }
  return out;
}

std::string encode_base64(std::string_view bytes) {
  std::string out(base64_encoded_size(bytes.size()), '\0');
  encode_base64_into(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                     out.data());
  return out;
}

// A character outside the alphabet gives -1, so its bits are all ones; hence a * 4, as shifting a
// negative value left is not defined in older C++. An '=' counts this way too in the first two
// places. In the third it ends the group after one byte, whatever the fourth holds.
char* Base64Decoder::emit_group(char* w) const {
  int a = value_of(group_[0]), b = value_of(group_[1]);
  int c = value_of(group_[2]), d = value_of(group_[3]);
  *w++ = static_cast<char>(((a * 4) | ((b & 0x30) >> 4)) & 0xFF);
  if (group_[2] == '=') return w;
  *w++ = static_cast<char>((((b & 0x0F) << 4) | ((c & 0x3C) >> 2)) & 0xFF);
  if (group_[3] == '=') return w;
  *w++ = static_cast<char>((((c & 0x03) << 6) | d) & 0xFF);
  return w;
}

// Places of group_ from have_ on may hold characters of an earlier group, so each byte is written
// only when have_ covers both characters it needs.
char* Base64Decoder::emit_short_group(char* w) const {
  // Two characters hold one byte, three hold two; a single one holds none.
  int a = value_of(group_[0]), b = value_of(group_[1]), c = value_of(group_[2]);
  if (have_ >= 2) *w++ = static_cast<char>(((a << 2) | (b >> 4)) & 0xFF);
  if (have_ == 3) *w++ = static_cast<char>(((b << 4) | (c >> 2)) & 0xFF);
  return w;
}

void Base64Decoder::feed(std::string_view text, std::string& out_r) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // Room for every group the input can hold; the string is cut to what was written.
  std::size_t base = out_r.size();
  // The two extra groups cover the division's remainder and up to three characters held from the
  // last feed. w points into out_r, so the string must not be resized again before the final cut.
  out_r.resize(base + (n / 4 + 2) * 3);
  char* w = out_r.data() + base;
  std::size_t i = 0;
  while (i < n) {
    if (have_ == 0) {
      // Whole groups of alphabet characters, the common case, four bytes at a time.
      while (n - i >= 4) {
        unsigned a = kValues[in[i]], b = kValues[in[i + 1]];
        unsigned c = kValues[in[i + 2]], d = kValues[in[i + 3]];
        // Alphabet values stay below 64 and the marker 0xFF has its top bit set, so one test
        // covers all four. On a break nothing is consumed, and the code below takes the characters
        // singly.
        if ((a | b | c | d) & 0x80) break;
        unsigned v = (a << 18) | (b << 12) | (c << 6) | d;
        w[0] = static_cast<char>(v >> 16);
        w[1] = static_cast<char>(v >> 8);
        w[2] = static_cast<char>(v);
        w += 3;
        i += 4;
      }
      if (i >= n) break;
    }
    unsigned char ch = in[i++];
    if (reading_ == Base64Reading::alphabet_only) {
      if (ch == '=') {
        // In a run of "==" the second '=' finds have_ at 0 and writes nothing.
        w = emit_short_group(w);
        have_ = 0;
        continue;
      }
      if (kValues[ch] == 0xFF) continue;
    } else if (is_white(ch)) {
      continue;
    }
    group_[have_++] = ch;
    if (have_ == 4) {
      w = emit_group(w);
      have_ = 0;
    }
  }
  out_r.resize(static_cast<std::size_t>(w - out_r.data()));
}

// Between feeds have_ is at most 3, so two bytes are room enough. After "TQ" the alphabet_only
// reading appends the byte 0x4D, the other reading appends nothing, and both return true.
bool Base64Decoder::finish(std::string& out_r) {
  bool inside_group = have_ > 0;
  if (reading_ == Base64Reading::alphabet_only) {
    char bytes[2];
    out_r.append(bytes, static_cast<std::size_t>(emit_short_group(bytes) - bytes));
  }
  have_ = 0;
  return inside_group;
}

}  // namespace platform::text
