/*
 * Converts option text between its backslash-escaped form and plain characters; for 7-bit text,
 * decoding what encode_escaped_text wrote gives the original back.
 */
#include "reader/config/escapes.h"

#include <cstdio>

namespace orv {

std::string decode_escaped_text(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // A lone backslash at the very end is dropped.
    if (++i >= text.size()) break;
    c = text[i];
    switch (c) {
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        if (c >= '0' && c <= '9') {
          // Each digit weighs x8, 8 and 9 included, as the option files have always read.
          int code = 0;
          size_t digits = 0;
          while (digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // "\101" gives 65, and "\19" gives 1 * 8 + 9 = 17.
            code = code * 8 + (text[i] - '0');
            ++i;
            ++digits;
          }
          // The digit loop stops one past the last digit, and the outer ++i would otherwise skip a
          // character.
          --i;
          out += char(code & 0xFF);
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string encode_escaped_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= '!' && c <= '~') {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      // Room for the backslash, three digits and the closing null. The fixed width keeps a digit
      // that follows in the text from being read as part of the code; a blank comes here too, as
      // "\040".
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c) & 0x7F);
      out += octal;
    }
  }
  return out;
}

}  // namespace orv
