/*
 * Cuts a folder, fed in consecutive chunks, into lines and hands each to the sink with its file
 * offset. A line that is not finished at the end of a chunk waits in pending_ until a later feed
 * or finish() completes it. Once the sink returns false or a Ctrl-Z is met, stopped_ makes further
 * calls do nothing.
 */
#include "reader/core/folder_lines.h"

#include <cstring>

namespace orv {

FolderLineSplitter::FolderLineSplitter(FolderLineSink& sink, int64_t start_offset)
    : sink_(sink), offset_(start_offset), end_offset_(start_offset) {}

bool FolderLineSplitter::emit(std::string_view raw, int64_t offset) {
  while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  // Parts of 511 characters; each part is a line of its own.
  while (raw.size() > folder_line_limit) {
    // A line of 1200 characters at offset 1000 goes out as 511 at 1000, 511 at 1511 and 178 at
    // 2022, and only the last is flagged as ending the raw line.
    if (!sink_.folder_line(raw.substr(0, folder_line_limit), offset, false)) return false;
    raw.remove_prefix(folder_line_limit);
    offset += folder_line_limit;
  }
  return sink_.folder_line(raw, offset, true);
}

bool FolderLineSplitter::feed(std::string_view bytes) {
  if (stopped_) return false;
  // A Ctrl-Z ends the file: only what stands before it is read.
  const char* ctrl_z = static_cast<const char*>(std::memchr(bytes.data(), 26, bytes.size()));
  bool ends = ctrl_z != nullptr;
  if (ends) bytes = bytes.substr(0, size_t(ctrl_z - bytes.data()));

  size_t pos = 0;
  if (!pending_.empty()) {
    const char* nl = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    if (nl == nullptr) {
      pending_.append(bytes);
      // pending_offset_ stays as it is, since the line still begins where its first piece did.
      offset_ += int64_t(bytes.size());
      end_offset_ = offset_;
      if (ends) {
        finish();
        stopped_ = true;
      }
      return !stopped_;
    }
    pos = size_t(nl - bytes.data()) + 1;
    pending_.append(bytes.substr(0, pos - 1));
    std::string line;
    // The swap empties pending_ for the next line while `line` keeps the characters alive during
    // the call.
    line.swap(pending_);
    if (!emit(line, pending_offset_)) {
      stopped_ = true;
      return false;
    }
  }
  while (pos < bytes.size()) {
    const char* start = bytes.data() + pos;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', bytes.size() - pos));
    if (nl == nullptr) {
      pending_.assign(start, bytes.size() - pos);
      // offset_ still stands for the start of this chunk; it moves on only after the loop.
      pending_offset_ = offset_ + int64_t(pos);
      break;
    }
    size_t len = size_t(nl - start);
    if (!emit(std::string_view(start, len), offset_ + int64_t(pos))) {
      stopped_ = true;
      end_offset_ = offset_ + int64_t(pos + len + 1);
      return false;
    }
    pos += len + 1;
  }
  offset_ += int64_t(bytes.size());
  end_offset_ = offset_;
  if (ends) {
    // finish() must come before stopped_ is set, or it would return without handing over the last
    // line.
    finish();
    stopped_ = true;
  }
  return !stopped_;
}

void FolderLineSplitter::finish() {
  if (stopped_ || pending_.empty()) return;
  std::string line;
  line.swap(pending_);
  if (!emit(line, pending_offset_)) stopped_ = true;
}

}  // namespace orv
