#pragma once
// The entries of the first usable mailcap file, in file order, comments included.
//
// Search order of load_mailcap(): the ";"-separated list in MAILCAPS when it is set; otherwise
// "mailcap" in the current directory, "c:\mail\tarvo\mailcap", the user's "~/.mailcap", the
// package's own "mailcap" (in $ORV, else beside an installed copy's bin directory, in
// share/orv), then "/etc/mailcap". The first file that yields any entry (a comment counts)
// ends the search; when none does the database is empty, which is not an error.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mime/mailcap_entry.h"

namespace mime {

// True when `content_type` matches `pattern` (trailing white space of the pattern ignored):
// equal with the content type folded to lower case, or a "major/*" pattern with the same
// major part. A pattern written in capitals never matches.
bool type_matches(std::string_view content_type, std::string_view pattern);

class MailcapDatabase {
 public:
  std::vector<MailcapEntry> entries;  // file order
  bool changed = false;

  // First entry whose pattern matches `content_type`, or null. Trailing white space of the
  // patterns it looks at is removed from the stored entries.
  MailcapEntry* find_entry_for_type(std::string_view content_type);
  // First entry whose type equals `name` exactly, or null.
  MailcapEntry* find_entry_by_name(std::string_view name);
};

// A walk over the entries in order. `entry` is a copy of the current one; update() writes the
// copy back and marks the database changed.
class MailcapCursor {
 public:
  explicit MailcapCursor(MailcapDatabase& db) : db_(db) { load(); }
  bool at_end() const { return index_ >= db_.entries.size(); }
  void next() {
    ++index_;
    load();
  }
  // Moves to the first entry whose type equals `name`; false (and at_end) when there is none.
  bool seek_name(std::string_view name);
  void update();

  MailcapEntry entry;

 private:
  void load();
  MailcapDatabase& db_;
  size_t index_ = 0;
};

// Adds every entry of one file. True when it opened and yielded at least one entry.
bool load_mailcap_file(std::string_view file_name, MailcapDatabase& db);

// Builds a database by the search order above.
MailcapDatabase load_mailcap();

// The program's one database, loaded on first use.
MailcapDatabase& shared_mailcap();
// Replaces the program's database (the mailcap editor's edited copy).
void install_shared_mailcap(MailcapDatabase db);

}  // namespace mime
