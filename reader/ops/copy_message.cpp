#include "reader/ops/copy_message.h"

#include "reader/core/exitprog.h"
#include "reader/core/folder_state.h"
#include "reader/ops/message_lines.h"
#include "reader/screen/messages.h"
#include "reader/screen/terminal_print.h"

namespace orv {

bool forward_in_progress = false;

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool is_separator(std::string_view line) {
  return starts_with(line, "From ") || starts_with(line, "\x01\x01");
}

bool begins_with_blank(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

enum class HeaderEnd { none, blank_line, body_line };

class MessageCopier {
 public:
  MessageCopier(const MessageHeader& m, std::string_view prefix, platform::DosFile& dest,
                bool remove_header, bool remote, bool update_status, std::string_view line_end)
      : m_(m), prefix_(prefix), dest_(dest), remove_header_(remove_header && !forward_in_progress),
        remote_(remote), update_status_(update_status), line_end_(line_end) {}

  // False once a write failed.
  bool line(std::string_view line) {
    if (skipping_) skipping_ = begins_with_blank(line);
    if (skipping_) return true;
    if (is_separator(line)) return true;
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
      if (forward_in_progress) {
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
    return put(prefix_) && put(line) && put(line_end_);
  }

 private:
  bool put(std::string_view s) { return s.empty() || dest_.write(s) == s.size(); }

  const MessageHeader& m_;
  std::string_view prefix_;
  platform::DosFile& dest_;
  bool remove_header_;
  bool remote_;
  bool update_status_;
  std::string_view line_end_;
  bool in_header_ = true;
  bool skipping_ = false;
};

}  // namespace

CopyResult copy_message_record(const MessageHeader& m, platform::DosFile& folder,
                               std::string_view prefix, platform::DosFile& dest,
                               bool remove_header, bool remote, bool update_status,
                               std::string_view line_end) {
  MessageCopier copier(m, prefix, dest, remove_header, remote, update_status, line_end);
  bool write_failed = false;
  bool positioned = read_message_lines(folder, m.offset, m.lines, [&](std::string_view line) {
    if (copier.line(line)) return true;
    write_failed = true;
    return false;
  });
  if (!positioned) return CopyResult::seek_failed;
  if (write_failed || dest.error()) return CopyResult::write_failed;
  return CopyResult::copied;
}

void copy_message(std::string_view prefix, platform::DosFile& dest, bool remove_header,
                  bool remote, bool update_status) {
  const MessageHeader* m = folder_state.message(folder_state.current);
  if (m == nullptr || !folder_state.mail_file) return;
  switch (copy_message_record(*m, *folder_state.mail_file, prefix, dest, remove_header, remote,
                              update_status)) {
    case CopyResult::copied:
      return;
    case CopyResult::seek_failed:
      show_error("ORV [seek] failed trying to read %d bytes into file.", int(m->offset));
      return;
    case CopyResult::write_failed:
      terminal_printf("\n\rWrite in copy_message failed\n\r");
      write_failure_exit();
  }
}

}  // namespace orv
