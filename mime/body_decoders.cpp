/*
 * Decodes base64 and quoted-printable bodies whose buffers may be cut at any place. Each decoder
 * keeps what a cut leaves open, a partial group or the state of an "=" sequence, and picks it up
 * at the next feed, so the buffers of one body must go to one object in order. Bad characters
 * become bits through -1 and do not stop the decoding.
 */
#include "mime/body_decoders.h"

#include <array>
#include <cstring>

#include "mime/mime_text.h"

namespace mime {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of each character; 0xFF for characters outside the alphabet (which count as
// -1, all bits set).
constexpr std::array<unsigned char, 256> make_values() {
  std::array<unsigned char, 256> t{};
  for (auto& v : t) v = 0xFF;
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  return t;
}
constexpr std::array<unsigned char, 256> kValues = make_values();

int value_of(unsigned char c) { return kValues[c] == 0xFF ? -1 : kValues[c]; }

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A bad digit is -1 and spreads its set bits: a bad high digit with low 5 gives 0xF5, but a bad
// low digit makes the whole byte 0xFF.
char hex_byte(int high, int low) { return static_cast<char>(((high * 16) | low) & 0xFF); }

}  // namespace

// "QQ==" has a = b = 16, so (16 * 4) | 1 = 65 is written and the '=' in third place ends the group
// after one byte. The '=' tests must come before c and d are used, as padding also has the value
// -1.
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

void Base64Decoder::feed(const unsigned char* in, size_t n, std::string& out) {
  // Room for every group the input can hold; the string is cut to what was written.
  size_t base = out.size();
  // Up to 3 held characters plus n new ones complete at most n / 4 + 1 groups, so the writes below
  // need no bounds checks.
  out.resize(base + (n / 4 + 2) * 3);
  char* w = out.data() + base;
  size_t i = 0;
  while (i < n) {
    if (have_ == 0) {
      // Whole groups of alphabet characters, the common case, four bytes at a time.
      while (n - i >= 4) {
        unsigned a = kValues[in[i]], b = kValues[in[i + 1]];
        unsigned c = kValues[in[i + 2]], d = kValues[in[i + 3]];
        // Alphabet values stay below 64, so bit 7 is set only by 0xFF. White space, '=' or a
        // foreign character leaves the fast loop for the path below, which takes one character at
        // a time.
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
    if (is_white(ch)) continue;
    group_[have_++] = ch;
    if (have_ == 4) {
      w = emit_group(w);
      have_ = 0;
    }
  }
  out.resize(static_cast<size_t>(w - out.data()));
}

void QuotedPrintableDecoder::feed(const unsigned char* in, size_t n, std::string& out) {
  size_t i = 0;
  while (i < n) {
    unsigned char c = in[i];
    switch (state_) {
      case State::kText: {
        // Runs of plain characters are copied in one piece.
        const void* eq = std::memchr(in + i, '=', n - i);
        size_t run = eq ? static_cast<const unsigned char*>(eq) - (in + i) : n - i;
        out.append(reinterpret_cast<const char*>(in + i), run);
        i += run;
        if (i < n) {
          ++i;  // the "="
          state_ = State::kAfterEquals;
        }
        // i already stands past the run and its "=", so the increment at the end of the loop must
        // be skipped.
        continue;
      }
      case State::kAfterEquals:
        if (c == '\n') {
          state_ = State::kText;  // soft line break
        } else if (c == '\r') {
          state_ = State::kAfterEqualsCr;
        } else {
          first_ = c;
          state_ = State::kAfterFirstDigit;
        }
        break;
      case State::kAfterEqualsCr:
        if (c != '\n') out += hex_byte(hex_value('\r'), hex_value(c));
        state_ = State::kText;
        break;
      case State::kAfterFirstDigit:
        out += hex_byte(hex_value(first_), hex_value(c));
        state_ = State::kText;
        break;
    }
    ++i;
  }
}

void QuotedPrintableDecoder::finish(std::string& out) {
  switch (state_) {
    case State::kText:
      return;
    case State::kAfterEquals:
    case State::kAfterEqualsCr:
      out += hex_byte(-1, -1);
      break;
    case State::kAfterFirstDigit:
      // The missing low digit counts as -1, so the byte is 0xFF whatever first_ holds.
      out += hex_byte(hex_value(first_), -1);
      break;
  }
  state_ = State::kText;
}

}  // namespace mime
