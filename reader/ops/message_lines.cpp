#include "reader/ops/message_lines.h"

#include <cstdio>

#include "reader/core/folder_lines.h"

namespace orv {

namespace {

// Small reads: the stream keeps a large buffer, so a seek to the next message lands in it
// and reading a folder message by message costs no more than reading it through.
constexpr size_t piece_size = 4096;

// Every line goes to the caller, so the splitter's counting shortcut is never taken.
class CountedLines {
 public:
  CountedLines(int32_t lines, const MessageLineFn& fn) : remaining_(lines), fn_(fn) {}
  bool counting_body() const { return false; }
  bool keeps_carriage_returns() const { return false; }
  void body_lines(std::string_view, int) {}
  bool folder_line(std::string_view content, int64_t, bool) {
    if (remaining_ <= 0) return false;
    --remaining_;
    if (!fn_(content)) return false;
    return remaining_ > 0;
  }

 private:
  int32_t remaining_;
  const MessageLineFn& fn_;
};

}  // namespace

bool read_message_lines(platform::DosFile& file, int64_t offset, int32_t lines,
                        const MessageLineFn& line) {
  file.clear_error();
  if (!file.seek(offset, SEEK_SET)) return false;
  if (lines <= 0) return true;
  CountedLines sink(lines, line);
  FolderLineSplitter splitter(sink, offset);
  char buffer[piece_size];
  for (;;) {
    size_t got = file.read(buffer, sizeof buffer);
    if (got == 0) break;
    if (!splitter.feed(std::string_view(buffer, got))) return true;
  }
  splitter.finish();
  return true;
}

}  // namespace orv
