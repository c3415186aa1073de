#include "reader/ops/copy_message.h"

#include <cstring>
#include <memory>
#include <string>

#include "reader/core/exitprog.h"
#include "reader/core/folder_state.h"
#include "reader/core/line_ends.h"
#include "reader/ops/message_lines.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool is_separator(std::string_view line) {
  return starts_with(line, "From ") || starts_with(line, "\x01\x01");
}

bool begins_with_blank(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// '>'s and then "From ".
bool is_quoted_from(std::string_view line) {
  size_t text = line.find_first_not_of('>');
  return text != 0 && text != std::string_view::npos && starts_with(line.substr(text), "From ");
}

enum class HeaderEnd { none, blank_line, body_line };

// Gathers the copy's many small pieces, so that the stream is written in large ones.
class CopyBuffer {
 public:
  CopyBuffer(platform::DosFile& dest, size_t capacity)
      : dest_(dest), data_(new char[capacity]), capacity_(capacity) {}

  // False once a write failed.
  bool put(std::string_view s) {
    if (s.size() > capacity_ - used_ && !flush()) return false;
    if (s.size() > capacity_) return write(s.data(), s.size());
    std::memcpy(data_.get() + used_, s.data(), s.size());
    used_ += s.size();
    return true;
  }

  // prefix + content + line_end, which together always fit.
  bool put_line(std::string_view prefix, std::string_view content, std::string_view line_end) {
    size_t size = prefix.size() + content.size() + line_end.size();
    if (size > capacity_) return put(prefix) && put(content) && put(line_end);
    if (size > capacity_ - used_ && !flush()) return false;
    for (std::string_view piece : {prefix, content, line_end}) {
      if (piece.empty()) continue;
      std::memcpy(data_.get() + used_, piece.data(), piece.size());
      used_ += piece.size();
    }
    return true;
  }

  // Room for `size` bytes at the end of the buffer, for wrote_to(); null when a write failed
  // or the buffer is too small.
  char* room(size_t size) {
    if (size > capacity_) return nullptr;
    if (size > capacity_ - used_ && !flush()) return nullptr;
    return data_.get() + used_;
  }
  void wrote_to(const char* end) { used_ = size_t(end - data_.get()); }
  // Also when the stream failed to write out what it buffered itself.
  bool failed() const { return failed_ || dest_.error(); }

  bool flush() {
    size_t n = used_;
    used_ = 0;
    if (failed_) return false;
    return n == 0 || write(data_.get(), n);
  }

 private:
  bool write(const char* data, size_t n) {
    if (failed_ || dest_.write(data, n) != n) {
      failed_ = true;
      return false;
    }
    return true;
  }

  platform::DosFile& dest_;
  std::unique_ptr<char[]> data_;
  size_t capacity_;
  size_t used_ = 0;
  bool failed_ = false;
};

// The buffer of a single copy.
constexpr size_t single_copy_buffer = size_t(1) << 14;

class MessageCopier final : public MessageLineSink {
 public:
  MessageCopier(const MessageHeader& m, std::string_view prefix, CopyBuffer& out,
                bool remove_header, bool remote, bool update_status, std::string_view line_end,
                FromLines from_lines, bool forwarding = false)
      : m_(m),
        prefix_(prefix),
        out_(out),
        remove_header_(remove_header && !forwarding),
        remote_(remote),
        update_status_(update_status),
        quote_from_(from_lines != FromLines::as_is),
        keep_from_line_(from_lines == FromLines::kept),
        forwarding_(forwarding),
        line_end_(line_end) {}

  // False once a write failed.
  bool line(std::string_view line, bool ends_line) override {
    bool first_part = line_ended_;
    line_ended_ = ends_line;
    if (!first_part) {
      // The rest of a line longer than 511 characters goes where its start went.
      if (dropping_) return true;
      return put(line) && (!ends_line || put(line_end_));
    }
    bool own_separator = lines_seen_++ == 0 && is_separator(line);
    if (own_separator && keep_from_line_) {
      if (starts_with(line, "From ")) {
        dropping_ = false;
        return put(line) && (!ends_line || put(line_end_));
      }
      quote_quoted_ = true;  // never quoted: its text must survive a reader's unquoting
    }
    dropping_ = true;
    if (skipping_) skipping_ = begins_with_blank(line);
    if (skipping_) return true;
    // Only the message's own separator and the 0x01 lines that close it are separators; a
    // body line that begins "From " is text.
    if (own_separator || starts_with(line, "\x01\x01")) return true;
    if (in_header_) {
      HeaderEnd end = HeaderEnd::none;
      if (line.empty()) {
        in_header_ = false;
        end = HeaderEnd::blank_line;
      } else if (begins_with_blank(line) || line.find(':') != std::string_view::npos) {
        if (remote_ && starts_with(line, "Sender:")) {
          skipping_ = true;
          return true;
        }
      } else {
        in_header_ = false;
        end = HeaderEnd::body_line;
      }
      if (end != HeaderEnd::none && update_status_) {
        if (!(m_.status & NEW)) {
          if (!put(prefix_) || !put((m_.status & UNREAD) ? "Status: O" : "Status: OR") ||
              !put(line_end_))
            return false;
        }
        update_status_ = false;
        // A header with no empty line after it gets one, so the copy reads as a message.
        if (end == HeaderEnd::body_line && !put(line_end_)) return false;
      }
    }
    if (in_header_) {
      if (remove_header_) {
        skipping_ = true;
        return true;
      }
      if (forwarding_) {
        if (starts_with(line, "Received:") || starts_with(line, ">From") ||
            starts_with(line, "Status:") || starts_with(line, "Return-Path:")) {
          skipping_ = true;
          return true;
        }
      } else if (starts_with(line, "Status:")) {
        skipping_ = true;
        return true;
      }
    }
    dropping_ = false;
    // In a From_ folder such a line would split the message for other readers.
    bool quote =
        quote_from_ && (starts_with(line, "From ") || (quote_quoted_ && is_quoted_from(line)));
    return put(prefix_) && (!quote || put(">")) && put(line) && (!ends_line || put(line_end_));
  }

  // In the body nothing is left out or skipped but separator lines, and a run holds none.
  // Lines of '>'s that need one more come only line by line.
  bool takes_runs() const override { return !in_header_ && !quote_quoted_; }

  // Each line as line() writes it.
  bool run(std::string_view raw, int) override {
    if (!prefix_.empty() || line_end_.size() > 2) return run_line_by_line(raw);
    while (!raw.empty()) {
      std::string_view part = whole_lines(raw, reline_part);
      char* to = out_.room(reline_room(part.size(), line_end_.size()));
      if (to == nullptr) return false;
      out_.wrote_to(reline(part, line_end_, to));
      raw.remove_prefix(part.size());
    }
    return true;
  }

 private:
  // A run is relined in parts of whole lines of about this size, which have room in the buffer.
  static constexpr size_t reline_part = 4096;

  // The lines of `raw` up to `size` bytes, or the first line when it is longer.
  static std::string_view whole_lines(std::string_view raw, size_t size) {
    if (raw.size() <= size) return raw;
    size_t last = raw.substr(0, size).rfind('\n');
    if (last == std::string_view::npos) last = raw.find('\n');
    return raw.substr(0, last + 1);
  }

  bool run_line_by_line(std::string_view raw) {
    for (size_t start = 0; start < raw.size();) {
      size_t feed = raw.find('\n', start);
      size_t end = feed;
      while (end > start && raw[end - 1] == '\r') --end;
      if (!out_.put_line(prefix_, raw.substr(start, end - start), line_end_)) return false;
      start = feed + 1;
    }
    return true;
  }

  bool put(std::string_view s) { return s.empty() || out_.put(s); }

  const MessageHeader& m_;
  std::string_view prefix_;
  CopyBuffer& out_;
  bool remove_header_;
  bool remote_;
  bool update_status_;
  bool quote_from_;
  bool keep_from_line_;
  bool forwarding_;            // the header is copied less its delivery lines
  bool quote_quoted_ = false;  // lines of '>'s and "From " get one more '>'
  std::string_view line_end_;
  bool in_header_ = true;
  bool skipping_ = false;
  bool line_ended_ = true;  // the last part handed over ended its line
  bool dropping_ = false;   // the line being read is left out
  int lines_seen_ = 0;
};

}  // namespace

CopyResult copy_message_record(const MessageHeader& m, platform::DosFile& folder,
                               std::string_view prefix, platform::DosFile& dest, bool remove_header,
                               bool remote, bool update_status, std::string_view line_end,
                               FromLines from_lines, bool forwarding) {
  CopyBuffer out(dest, single_copy_buffer);
  MessageCopier copier(m, prefix, out, remove_header, remote, update_status, line_end, from_lines,
                       forwarding);
  if (!read_message_lines(folder, m.offset, m.lines, copier)) return CopyResult::seek_failed;
  if (!out.flush() || dest.error()) return CopyResult::write_failed;
  return CopyResult::copied;
}

struct FolderCopy::State {
  State(platform::DosFile& folder, platform::DosFile& destination, std::string_view end_of_line)
      : read_ahead(folder),
        out(destination, output_buffer),
        dest(destination),
        line_end(end_of_line) {}

  // Large enough that the stream is written in pieces of about this size.
  static constexpr size_t output_buffer = size_t(1) << 20;

  FolderReadAhead read_ahead;
  CopyBuffer out;
  platform::DosFile& dest;
  std::string line_end;
};

FolderCopy::FolderCopy(platform::DosFile& folder, platform::DosFile& dest,
                       std::string_view line_end)
    : state_(std::make_unique<State>(folder, dest, line_end)) {}

FolderCopy::~FolderCopy() = default;

bool FolderCopy::put(std::string_view text) { return state_->out.put(text); }

CopyResult FolderCopy::copy(const MessageHeader& m, std::string_view prefix, bool remove_header,
                            bool remote, bool update_status, FromLines from_lines) {
  MessageCopier copier(m, prefix, state_->out, remove_header, remote, update_status,
                       state_->line_end, from_lines);
  bool positioned = read_message_lines(state_->read_ahead, m.offset, m.lines, copier);
  if (state_->out.failed()) return CopyResult::write_failed;
  return positioned ? CopyResult::copied : CopyResult::seek_failed;
}

bool FolderCopy::finish() { return state_->out.flush() && state_->dest.flush(); }

void copy_message(Reader& reader, std::string_view prefix, platform::DosFile& dest,
                  bool remove_header, bool remote, bool update_status, FromLines from_lines,
                  bool forwarding) {
  const MessageHeader* m = reader.folder.message(reader.folder.current);
  if (m == nullptr || !reader.folder.mail_file) return;
  switch (copy_message_record(*m, *reader.folder.mail_file, prefix, dest, remove_header, remote,
                              update_status, "\n", from_lines, forwarding)) {
    case CopyResult::copied:
      return;
    case CopyResult::seek_failed:
      reader.screen.show_error("ORV [seek] failed trying to read %d bytes into file.",
                               int(m->offset));
      return;
    case CopyResult::write_failed:
      terminal_printf("\n\rWrite in copy_message failed\n\r");
      write_failure_exit(reader);
  }
}

}  // namespace orv
