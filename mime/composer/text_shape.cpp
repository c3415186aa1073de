/*
 * Walks text bytes once and records what limits how they may be sent, keeping at most 128 bytes of
 * any line. The scanner carries its column and the current line's start from one feed to the next,
 * so a line may be split between pieces. finish must come last, as it judges a final line that has
 * no line feed.
 */
#include "mime/composer/text_shape.h"

#include "platform/fs/dos_file.h"

namespace mime::composer {

namespace {

constexpr size_t kKeptLineStart = 128;

// True while `start` can still grow into the stem or into "--" and the stem.
bool could_be_marker(std::string_view start) {
  // "--Bou" passes by the first form and "Bou" by the second, while "-x" fails both.
  for (std::string_view form : {std::string_view("--"), std::string_view()}) {
    std::string_view rest = start;
    if (!form.empty()) {
      size_t n = std::min(rest.size(), form.size());
      if (rest.substr(0, n) != form.substr(0, n)) continue;
      rest.remove_prefix(n);
    }
    size_t n = std::min(rest.size(), kBoundaryStem.size());
    if (rest.substr(0, n) == kBoundaryStem.substr(0, n)) return true;
  }
  return false;
}

bool is_marker(std::string_view start) {
  if (start.starts_with("--")) start.remove_prefix(2);
  return start.starts_with(kBoundaryStem);
}

}  // namespace

void TextShapeScanner::feed(std::string_view bytes) {
  shape_.charset.feed(bytes);
  for (char c : bytes) {
    // Read in text mode, a CR LF has become a line feed: every CR left stands alone.
    if (c == '\r' || c == '\0') shape_.bare_cr_or_nul = true;
    if (c == '\n') {
      // may_be_marker_ also holds for a line that stopped partway, such as "--Bound", so the whole
      // stem is tested here.
      if (may_be_marker_ && is_marker(line_start_)) shape_.marker_lines.push_back(line_start_);
      column_ = 0;
      line_start_.clear();
      may_be_marker_ = true;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80) shape_.eight_bit = true;
    // A line of 998 bytes passes; the 999th sets the flag.
    if (++column_ > kSmtpLineLimit) shape_.long_lines = true;
    if (may_be_marker_ && line_start_.size() < kKeptLineStart) {
      line_start_ += c;
      may_be_marker_ = could_be_marker(line_start_);
    }
  }
}

TextShape TextShapeScanner::finish() {
  if (may_be_marker_ && is_marker(line_start_)) shape_.marker_lines.push_back(line_start_);
  line_start_.clear();
  column_ = 0;
  may_be_marker_ = true;
  return std::move(shape_);
}

std::optional<TextShape> scan_text_file(std::string_view path) {
  auto in = platform::DosFile::open(path, "r");
  if (!in) return std::nullopt;
  TextShapeScanner scanner;
  char block[10240];
  while (size_t got = in->read(block, sizeof block)) scanner.feed(std::string_view(block, got));
  // A failed read also ends the loop, so the partial shape is dropped.
  if (in->error()) return std::nullopt;
  return scanner.finish();
}

}  // namespace mime::composer
