/*
 * Decides whether a message file opens with header lines closed by an empty line, reading no
 * further than that line; sending in Extended Mode is refused when it does not.
 */
#include "reader/compose/mime_body.h"

#include "platform/fs/dos_file.h"

namespace orv {

namespace {

bool is_field_line(std::string_view line) {
  size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (char c : line.substr(0, colon))
    if (c <= ' ' || c > '~') return false;
  return true;
}

}  // namespace

bool begins_with_header_block(const std::string& path) {
  auto in = platform::DosFile::open(path, "r");
  if (!in) return false;
  std::string line;
  for (bool first = true; in->gets(line); first = false) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // An empty first line closes nothing, so it does not count as a block; neither does a file
    // that ends before its empty line.
    if (line.empty()) return !first;
    bool continued = !first && (line[0] == ' ' || line[0] == '\t');
    if (!continued && !is_field_line(line)) return false;
    line.clear();
  }
  return false;
}

bool mime_body_ready(TextScreen& screen, const std::string& message_path) {
  if (begins_with_header_block(message_path)) return true;
  screen.set_error("No MIME body composed (Edit runs tarvrec); the message is kept.");
  return false;
}

}  // namespace orv
