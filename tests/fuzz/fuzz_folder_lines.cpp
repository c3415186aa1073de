// Folder bytes through the line splitter and the scanner, as the reader reads a folder: the
// index built from the whole input must equal the one built from the same bytes fed in pieces
// (the first input byte picks the piece size); lines stay within the limit, in file order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/core/folder_lines.h"
#include "reader/core/folder_scanner.h"
#include "reader/core/folder_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The receiver the splitter hands its lines to. It checks each line, passes it to the scanner, and
// remembers a refusal so that scan can tell a refused folder from one that was read.
struct Feed {
  explicit Feed(orv::FolderScanner& s) : scanner(s) {}
  bool folder_line(std::string_view content, int64_t offset, bool ends_raw_line) {
    ORV_FUZZ_CHECK(content.size() <= orv::folder_line_limit, "a line over the limit");
    ORV_FUZZ_CHECK(offset >= next_offset, "line offsets went backwards");
    // The end of the content without its line ending, so it is a lower bound: after 5 bytes at
    // offset 10, a line at 15 passes and one at 14 fails.
    next_offset = offset + int64_t(content.size());
    (void)ends_raw_line;
    if (!scanner.line(content, offset)) {
      refused = true;
      return false;
    }
    return true;
  }
  bool counting_body() const { return scanner.counting_body(); }
  bool keeps_carriage_returns() const { return false; }
  // A run of whole lines arrives as one block, and just its count goes to the scanner. next_offset
  // stays where it was, which still holds as a lower bound.
  void body_lines(std::string_view raw, int count) {
    ORV_FUZZ_CHECK(count > 0 && !raw.empty() && raw.back() == '\n',
                   "a run of body lines that is none");
    scanner.count_body_lines(count);
  }
  orv::FolderScanner& scanner;
  int64_t next_offset = 0;
  bool refused = false;
};

// Builds one string per message, so that two runs can be compared with a plain ==. The piece must
// be at least 1, or the loop would not advance; 10 bytes with a piece of 4 are fed as 4, 4 and 2.
std::vector<std::string> scan(std::string_view bytes, bool incoming, size_t piece) {
  orv::FolderState folder;
  orv::FolderScanner scanner(folder, incoming, false, {});
  Feed feed(scanner);
  orv::FolderLineSplitter<Feed> splitter(feed, 0);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    if (!splitter.feed(bytes.substr(at, piece))) break;
  }
  splitter.finish();
  std::vector<std::string> index;
  // A refused folder becomes one fixed entry, so two runs that both refuse compare equal whatever
  // was indexed before the refusal.
  if (feed.refused) {
    index.push_back("not a folder");
    return index;
  }
  folder.message_count = scanner.finish();
  for (int i = 1; i <= folder.message_count; ++i) {
    const orv::MessageHeader& m = *folder.message(i);
    std::string line = std::to_string(m.lines) + " " + std::to_string(m.status) + " " +
                       std::to_string(m.offset) + " " + std::to_string(m.time_sent) + " " +
                       std::to_string(m.content_kind) + " " + std::to_string(m.encrypted);
    for (size_t k = 0; k < orv::header_field_count; ++k)
      line += "|" + std::string(m.texts.get(orv::HeaderField(k)));
    index.push_back(line);
  }
  return index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Gives pieces of 1 to 97 bytes. The same byte also sets incoming through its top bit: 200 gives
  // 1 + 200 % 97 = 7 and incoming true.
  size_t piece = 1 + data[0] % 97;
  bool incoming = data[0] & 0x80;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The + 1 keeps the piece above zero for empty input and lets a single feed take all the bytes.
  std::vector<std::string> whole = scan(bytes, incoming, bytes.size() + 1);
  std::vector<std::string> pieces = scan(bytes, incoming, piece);
  ORV_FUZZ_CHECK(whole == pieces, "the index depends on how the bytes were fed");
  return 0;
}
