/*
 * Turns transfer-encoded mail text back into bytes, appending them to the caller's string.
 * Quoted-printable body lines and Q words share one escape decoder, and B words run a whole base64
 * decode in one call. Base64 body text goes through a decoder object that keeps an unfinished
 * group between calls, so text without padding needs a closing finish call to release its last
 * bytes.
 */
#include "common/transfer_text.h"

namespace orv {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// '=' escapes of quoted-printable and of the Q form; `underscore_blank` for the Q form.
void decode_escapes(std::string_view text, bool underscore_blank, std::string& out_r) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text: "=E9" gives 14 * 16 + 9 = 233, while a trailing "=E"
    // fails the bound and is copied as it stands.
    if (c == '=' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out_r += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else if (c == '_' && underscore_blank) {
      out_r += ' ';
    } else {
      out_r += c;
    }
  }
}

}  // namespace

TransferEncoding transfer_encoding_named(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == ';'))
    name.remove_suffix(1);
  std::string lowered;
  for (char c : name) lowered += lower(c);
  if (lowered == "quoted-printable") return TransferEncoding::quoted_printable;
  if (lowered == "base64") return TransferEncoding::base64;
  return TransferEncoding::identity;
}

void decode_quoted_printable_line(std::string_view line, std::string& out_r) {
  // Blanks at the end of a line were added in transport (RFC 2045 6.7, rule 3).
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  // Looked at only after the blanks are gone, so "abc= " still joins the next line. A blank
  // written as "=20" survives because it is decoded later.
  bool soft_break = !line.empty() && line.back() == '=';
  if (soft_break) line.remove_suffix(1);
  decode_escapes(line, false, out_r);
  if (!soft_break) out_r += '\n';
}

void Base64Decoder::feed(std::string_view text, std::string& out_r) {
  for (char c : text) {
    if (c == '=') {
      // Padding closes the group at once; a second '=' finds count_ at 0 and adds nothing, and
      // text behind it starts a new group.
      finish(out_r);
      continue;
    }
    int v = base64_value(c);
    if (v < 0) continue;
    bits_ = (bits_ << 6) | unsigned(v);
    if (++count_ == 4) {
      out_r += static_cast<char>((bits_ >> 16) & 0xFF);
      out_r += static_cast<char>((bits_ >> 8) & 0xFF);
      out_r += static_cast<char>(bits_ & 0xFF);
      bits_ = 0;
      count_ = 0;
    }
  }
}

void Base64Decoder::finish(std::string& out_r) {
  // Two groups hold one byte, three hold two; a single group holds none.
  if (count_ == 2) {
    // Two groups are 12 bits, the low 4 being filler: "QQ" gives 16 * 64 + 16 = 1040, and 1040 >>
    // 4 is 65, 'A'.
    out_r += static_cast<char>((bits_ >> 4) & 0xFF);
  } else if (count_ == 3) {
    out_r += static_cast<char>((bits_ >> 10) & 0xFF);
    out_r += static_cast<char>((bits_ >> 2) & 0xFF);
  }
  bits_ = 0;
  count_ = 0;
}

bool decode_word_text(char encoding, std::string_view text, std::string& out_r) {
  switch (lower(encoding)) {
    case 'q':
      decode_escapes(text, true, out_r);
      return true;
    case 'b': {
      Base64Decoder decoder;
      decoder.feed(text, out_r);
      decoder.finish(out_r);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace orv
