#include "reader/ops/message_lines.h"

#include <cstdio>
#include <cstring>

#include "reader/core/folder_lines.h"

namespace orv {

namespace {

// Small reads: the stream keeps a large buffer, so a seek to the next message lands in it
// and reading a folder message by message costs no more than reading it through.
constexpr size_t piece_size = 4096;

// The first `count` lines of `raw`, which holds more.
std::string_view first_lines(std::string_view raw, int count) {
  size_t end = 0;
  for (int i = 0; i < count; ++i) end = raw.find('\n', end) + 1;
  return raw.substr(0, end);
}

// Hands the message's lines to the sink, and stops the splitter when they are all read.
class CountedLines {
 public:
  CountedLines(int32_t lines, MessageLineSink& sink) : remaining_(lines), sink_(sink) {}
  bool done() const { return remaining_ <= 0; }

  bool counting_body() const { return remaining_ > 0 && sink_.takes_runs(); }
  bool keeps_carriage_returns() const { return false; }
  void body_lines(std::string_view raw, int count) {
    // The splitter may hand over a run of the next message before it sees this one ended.
    if (done()) return;
    if (count > remaining_) {
      raw = first_lines(raw, remaining_);
      count = remaining_;
    }
    remaining_ -= count;
    if (!sink_.run(raw, count)) remaining_ = 0;
  }
  bool folder_line(std::string_view content, int64_t, bool ends_raw_line) {
    if (done()) return false;
    --remaining_;
    if (!sink_.line(content, ends_raw_line)) remaining_ = 0;
    return !done();
  }

 private:
  int32_t remaining_;
  MessageLineSink& sink_;
};

class EveryLine final : public MessageLineSink {
 public:
  explicit EveryLine(const MessageLineFn& fn) : fn_(fn) {}
  bool line(std::string_view line, bool) override { return fn_(line); }
  bool takes_runs() const override { return false; }
  bool run(std::string_view, int) override { return false; }

 private:
  const MessageLineFn& fn_;
};

}  // namespace

bool read_message_lines(platform::DosFile& file, int64_t offset, int32_t lines,
                        MessageLineSink& sink) {
  file.clear_error();
  if (!file.seek(offset, SEEK_SET)) return false;
  if (lines <= 0) return true;
  CountedLines counted(lines, sink);
  FolderLineSplitter splitter(counted, offset);
  char buffer[piece_size];
  while (!counted.done()) {
    size_t got = file.read(buffer, sizeof buffer);
    if (got == 0) break;
    if (!splitter.feed(std::string_view(buffer, got))) return true;
  }
  if (!counted.done()) splitter.finish();
  return true;
}

FolderReadAhead::FolderReadAhead(platform::DosFile& file, size_t block_size)
    : file_(file), block_size_(block_size), block_(new char[block_size]) {}

std::string_view FolderReadAhead::bytes_at(int64_t offset) {
  if (offset < block_offset_ || offset >= block_offset_ + int64_t(block_length_)) {
    block_offset_ = offset;
    block_length_ = file_.read_at(block_.get(), block_size_, offset);
  }
  size_t from = size_t(offset - block_offset_);
  return std::string_view(block_.get() + from, block_length_ - from);
}

bool read_message_lines(FolderReadAhead& folder, int64_t offset, int32_t lines,
                        MessageLineSink& sink) {
  if (offset < 0) return false;
  if (lines <= 0) return true;
  CountedLines counted(lines, sink);
  FolderLineSplitter splitter(counted, offset);
  int64_t at = offset;
  while (!counted.done()) {
    std::string_view bytes = folder.bytes_at(at);
    if (bytes.empty()) break;
    if (!splitter.feed(bytes)) return true;
    at += int64_t(bytes.size());
  }
  if (!counted.done()) splitter.finish();
  return true;
}

bool read_message_lines(platform::DosFile& file, int64_t offset, int32_t lines,
                        const MessageLineFn& line) {
  EveryLine sink(line);
  return read_message_lines(file, offset, lines, sink);
}

}  // namespace orv
