#include "reader/core/folder_parts.h"

#include <algorithm>

#include "reader/core/folder_lines.h"
#include "reader/core/from_line.h"
#include "reader/core/header_draft.h"
#include "reader/core/message_header.h"

namespace orv {

namespace {

// Bytes read after a candidate line start, enough for a separator line and its line end.
constexpr size_t line_window = 2 * folder_line_limit + 2;
constexpr size_t search_block = 1 << 16;

}  // namespace

bool starts_message_anywhere(std::string_view bytes) {
  if (bytes.substr(0, 5) != "From ") return false;
  // As the splitter hands it over: up to a line feed, carriage returns at the end dropped, then
  // its first part.
  size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return false;
  std::string_view line = bytes.substr(0, end);
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = line.substr(0, folder_line_limit);
  MessageHeader numbers;
  HeaderDraft texts;
  return parse_from_line(line, numbers, texts);
}

std::vector<int64_t> folder_part_starts(const platform::DosFile& folder, int64_t size, int parts) {
  std::vector<int64_t> starts{0};
  std::string buffer(search_block + line_window, '\0');
  for (int k = 1; k < parts; ++k) {
    int64_t from = std::max(size * k / parts, starts.back() + 1);
    int64_t until = size * (k + 1) / parts;  // candidates start before this
    // A candidate starts after a line feed; the search begins at the byte before `from`.
    bool found = false;
    for (int64_t pos = from - 1; pos + 1 < until && !found; pos += int64_t(search_block)) {
      size_t got = folder.read_at(buffer.data(), buffer.size(), pos);
      std::string_view window(buffer.data(), got);
      size_t limit = size_t(std::min<int64_t>(int64_t(search_block), until - 1 - pos));
      for (size_t at = window.find("\nFrom "); at != std::string_view::npos && at < limit;
           at = window.find("\nFrom ", at + 1)) {
        if (starts_message_anywhere(window.substr(at + 1))) {
          starts.push_back(pos + int64_t(at) + 1);
          found = true;
          break;
        }
      }
      if (got < buffer.size()) break;
    }
  }
  return starts;
}

}  // namespace orv
