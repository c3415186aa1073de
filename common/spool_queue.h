#pragma once
// The spooler's side of the spool queue: scanning the control files into a queue list,
// building the sending words of the head, and removing an entry with its files.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/spool_entry.h"

namespace orv {

// Lines for the spooler's message list.
using SpoolReport = std::function<void(const std::string& text)>;

// Control lines: T queued time, A relay, F sender, R recipient (one each), N the attempts that
// failed for a passing reason (written by the spooler; absent before the first).
// Parses one control file into `entry_r`. 1 parsed, 0 the file could not be opened, -1 a line
// of unknown type (reported through `report`, the entry is not to be queued).
int spool_parse_control_file(const std::string& path, SpoolEntry& entry_r,
                             const SpoolReport& report);

class SpoolQueue {
 public:
  // Rebuilds the queue from the control files of `dir`. Returns whether any control file was
  // found, valid or not. Unreadable files are left out silently, malformed ones with a line.
  bool scan(const std::string& dir, const SpoolReport& report);

  // Oldest first: by queued time, then by file name.
  const std::vector<SpoolEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  const SpoolEntry* head() const { return entries_.empty() ? nullptr : &entries_.front(); }

  // Unlinks the entry and deletes its control and data files. False when no entry has `n`.
  bool remove(const std::string& dir, int16_t n);
  void clear() { entries_.clear(); }

 private:
  std::vector<SpoolEntry> entries_;
};

// The sender's words for entry `n`: "sendmail", the data file, relay, sender, then every
// recipient in file order. 0 built, 1 the control file cannot be opened, 2 a line of unknown
// type (the entry stays queued).
int spool_sending_words(const std::string& dir, int16_t n, std::vector<std::string>& words_r);

// Writes the attempt count ("N %d") into the control file of entry `n`, replacing the one there.
// False when the file cannot be read or replaced.
[[nodiscard]] bool spool_note_attempt(const std::string& dir, int16_t n, int attempts);

}  // namespace orv
