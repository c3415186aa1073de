#pragma once
// Builds the message index from the lines of a folder: separator lines start messages, header
// lines fill the record, a few body lines mark encrypted and signed messages.
//
// Contract: line() returns false when the file turns out not to be a folder (its first line
// is no separator); finish() closes the last message and returns the message count.

#include <cstdint>
#include <string_view>

#include "reader/core/folder_state.h"
#include "reader/core/header_draft.h"

namespace orv {

class FolderScanner {
 public:
  struct Hooks {
    // Adds the addresses of a To: header (or a continuation line) to the record's to field.
    void (*collect_addressee)(std::string_view text, std::string& to_r) = nullptr;
    // A new message was found; `count` messages so far.
    void (*message_found)(int count, void* context) = nullptr;
    void* context = nullptr;
  };

  // Scans into `folder` starting after its first `start_count` messages (an add-new scan
  // continues the count). `incoming` marks the incoming mailbox.
  FolderScanner(FolderState& folder, bool incoming, bool add_new_only, const Hooks& hooks);

  bool line(std::string_view content, int64_t offset);
  int finish();

  bool forwarded() const { return forwarding_; }
  int count() const { return count_; }

 private:
  void start_message(int64_t offset, bool mmdf);
  void close_message();
  void end_header();
  void header_line(std::string_view line);
  void body_line(std::string_view line);

  FolderState& folder_;
  bool incoming_;
  Hooks hooks_;
  int first_new_;          // count before this scan
  int count_;              // messages so far
  MessageHeader* current_ = nullptr;
  HeaderDraft draft_;
  HeaderDraft next_;       // texts of a separator line being tried
  MessageHeader next_numbers_;
  int line_counter_ = 0;
  bool first_line_rule_ = true;
  bool forwarding_ = false;
  bool in_mmdf_ = false;
  bool in_header_ = false;
  bool in_to_list_ = false;
  bool subject_seen_ = false;
  bool draft_open_ = false;
};

// Default To: collector: the text between double quotes when there are any, else the first
// address, read as the From: parser reads a sender.
void collect_addressee_default(std::string_view text, std::string& to_r);

}  // namespace orv
