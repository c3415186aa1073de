// Reads a folder as the reader does and prints what it shows of each message's header, for
// header_decoding_test.py: per message a line "I from to subject" (the index fields) and one
// line "P field" for each header field as the pager decodes it; every text in hex.
#include <cstdio>
#include <string>
#include <vector>

#include "reader/core/folder_lines.h"
#include "reader/core/folder_scanner.h"
#include "reader/core/header_display.h"
#include "tests/support/test_support.h"

namespace {

std::string hex(std::string_view text) {
  static const char* digits = "0123456789abcdef";
  std::string out = "x";  // never empty
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

struct Feed {
  orv::FolderScanner& scanner;
  bool folder_line(std::string_view content, int64_t offset, bool ends_raw_line) {
    return scanner.line(content, offset, ends_raw_line);
  }
  bool counting_body() const { return scanner.counting_body(); }
  bool keeps_carriage_returns() const { return false; }
  void body_lines(std::string_view, int lines) { scanner.count_body_lines(lines); }
};

// The header fields of each message: its lines after the separator up to the empty line,
// gathered with their continuation lines.
std::vector<std::vector<std::vector<std::string>>> fields_of(const std::string& text) {
  std::vector<std::vector<std::vector<std::string>>> messages;
  bool in_header = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("From ")) {
      messages.emplace_back();
      in_header = true;
    } else if (line.empty()) {
      in_header = false;
    } else if (in_header) {
      if ((line[0] == ' ' || line[0] == '\t') && !messages.back().empty())
        messages.back().back().push_back(line);
      else
        messages.back().push_back({line});
    }
  }
  return messages;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string text = orv_test::read_file(argv[1]);
  orv::FolderState folder;
  orv::FolderScanner scanner(folder, false, false, {});
  Feed feed{scanner};
  orv::FolderLineSplitter<Feed> splitter(feed, 0);
  splitter.feed(text);
  splitter.finish();
  int count = scanner.finish();
  folder.message_count = count;
  auto fields = fields_of(text);
  if (count != int(fields.size())) return 1;
  for (int n = 1; n <= count; ++n) {
    const orv::MessageHeader& m = *folder.message(n);
    std::printf("I %s %s %s\n", hex(m.from()).c_str(), hex(m.to()).c_str(),
                hex(m.subject()).c_str());
    for (const auto& field : fields[size_t(n - 1)])
      std::printf("P %s\n", hex(orv::decoded_header_field(field)).c_str());
  }
  return 0;
}
