#pragma once
// What a text file holds that decides how it may travel: 8-bit bytes, lines longer than SMTP
// allows, and lines that could be taken for a multipart delimiter of ours.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/body_charset.h"

namespace mime::composer {

// Longest line, line end not counted, that a relay must accept (RFC 5321 4.5.3.1.6).
constexpr size_t kSmtpLineLimit = 998;
// Every boundary the composer makes starts with this.
inline constexpr std::string_view kBoundaryStem = "BoundaryMarker";

struct TextShape {
  bool eight_bit = false;
  bool long_lines = false;
  // A carriage return not before a line feed, or a NUL: bytes that no text line may hold
  // (RFC 2045 2.7, 2.8), so the file can only travel in base64.
  bool bare_cr_or_nul = false;
  orv::BodyCharset charset;
  // The lines that begin with the stem, or with "--" and the stem, cut to 128 bytes.
  std::vector<std::string> marker_lines;
};

// Scans the file as the composer copies it (text mode). Nothing when it cannot be opened or read.
std::optional<TextShape> scan_text_file(std::string_view path);

// The same over bytes already in memory, fed in any number of pieces.
class TextShapeScanner {
 public:
  void feed(std::string_view bytes);
  TextShape finish();

 private:
  TextShape shape_;
  size_t column_ = 0;
  std::string line_start_;  // the current line's first bytes while they may be a marker line
  bool may_be_marker_ = true;
};

}  // namespace mime::composer
