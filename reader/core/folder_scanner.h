#pragma once
// Builds the message index from the lines of a folder: separator lines start messages, header
// lines fill the record, a few body lines mark encrypted and signed messages.
//
// Contract: line() returns false when the file turns out not to be a folder (its first line
// is no separator); finish() closes the last message and returns the message count.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "reader/core/folder_state.h"
#include "reader/core/header_draft.h"
#include "reader/core/threads.h"

namespace orv {

class FolderScanner {
 public:
  struct Hooks {
    // A new message was found; `count` messages so far.
    void (*message_found)(int count, void* context) = nullptr;
    void* context = nullptr;
  };

  // Scans into `folder` starting after its first `start_count` messages (an add-new scan
  // continues the count). `incoming` marks the incoming mailbox.
  FolderScanner(FolderState& folder, bool incoming, bool add_new_only, const Hooks& hooks);
  // Scans one part of a folder read in parts into `records`, numbering from 1. Every part but
  // the first begins with a separator line, so the first-line rule applies to the first only.
  FolderScanner(std::vector<std::unique_ptr<MessageHeader>>& records, bool incoming,
                bool first_part, const Hooks& hooks);

  // `ends_raw_line` is false for a part of a long line that more parts follow: those parts
  // count as lines but continue the line they belong to.
  bool line(std::string_view content, int64_t offset, bool ends_raw_line = true) {
    bool rest_of_line = continues_line_;
    continues_line_ = !ends_raw_line;
    // Most lines of a folder are body lines that only count: keep those cheap.
    if (!in_header_ && current_ != nullptr) {
      char c = content.empty() ? '\0' : content[0];
      if (rest_of_line || (c != 'F' && c != '\001' && c != '[' && c != '-')) {
        ++line_counter_;
        return true;
      }
    }
    if (rest_of_line) return rest_of_header_line(content);
    return examine_line(content, offset);
  }
  int finish();

  // Plain body lines only need counting now.
  bool counting_body() const { return !in_header_ && current_ != nullptr; }
  void count_body_lines(int lines) { line_counter_ += lines; }

  bool forwarded() const { return forwarding_; }
  int count() const { return count_; }
  // An MMDF separator was met: the scan of a part then depends on the parts before it.
  bool saw_mmdf_separator() const { return saw_mmdf_; }

 private:
  bool examine_line(std::string_view content, int64_t offset);
  bool rest_of_header_line(std::string_view part);
  void add_to_subject(std::string_view text);
  static void add_cut(std::string& raw, std::string_view text);
  void add_to_field(std::string_view text);  // a continuation of the field being read
  void end_field();
  void start_message(int64_t offset, bool mmdf);
  void close_message();
  void end_header();
  void header_line(std::string_view line);
  void body_line(std::string_view line);

  // Slots grown 25 at a time; a slot keeps its record once made.
  std::vector<std::unique_ptr<MessageHeader>>& headers_;
  int* max_headers_;  // the folder's capacity, kept equal to headers_.size(); null for a part
  bool incoming_;
  Hooks hooks_;
  int first_new_;  // count before this scan
  int count_;      // messages so far
  MessageHeader* current_ = nullptr;
  HeaderDraft draft_;
  HeaderDraft next_;  // texts of a separator line being tried
  std::string shown_time_;
  MessageHeader next_numbers_;
  int line_counter_ = 0;
  bool first_line_rule_ = true;
  bool forwarding_ = false;
  bool in_mmdf_ = false;
  bool saw_mmdf_ = false;
  bool in_header_ = false;
  bool in_to_list_ = false;
  bool subject_seen_ = false;
  bool in_subject_ = false;      // continuation lines unfold into the subject
  bool continues_line_ = false;  // the last part did not end its raw line
  bool in_from_ = false;         // continuation lines unfold into raw_from_
  std::string raw_subject_;      // unfolded, before its encoded words are decoded
  std::string raw_from_;         // the From: (or >From:) line, unfolded
  std::string raw_to_;           // the To: value, unfolded
  bool draft_open_ = false;
  ReferenceCollector references_;   // References:, for threads
  ReferenceCollector in_reply_to_;  // In-Reply-To:, used when there is no References:
  bool in_references_ = false;      // continuation lines go on with the field
  bool in_in_reply_to_ = false;
};

// Sets the record's to field from an unfolded To: value when it is still empty: the text
// between double quotes when there are any, else the first address, read as the From: parser
// reads a sender; uncut, for the index to decode and cut. Safe to call on several threads at
// once.
void collect_addressee(std::string_view text, std::string& to_r);

}  // namespace orv
