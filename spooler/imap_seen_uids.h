#pragma once
// What the IMAP retriever has stored, per account ("imap://user@host/FOLDER"), in a small
// file beside the profile (next to pop3ids): the server's UIDVALIDITY, the UID and the
// Message-ID of each message stored whole. A message is stored once even when the session
// drops or the program is killed; under a new UIDVALIDITY the Message-IDs tell which messages
// the mailbox has already.
//
// Lines "ACCOUNT<TAB>UIDVALIDITY<TAB>UID<TAB>MESSAGE-ID". Before a message is written into the
// mailbox a tentative line is appended with two more fields, the mailbox's size before it and
// the message's length; the plain line follows once the message is flushed. A tentative line
// without its plain line (the program was killed while storing) is settled by the mailbox's
// size at the next load. save() replaces the file whole through a temporary file and a rename.
//
// The calls that write return false on failure.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace orv {

class ImapSeenUids {
 public:
  static std::string default_path();

  // Reads the records of `account` from `path` (none when it is missing); a tentative last
  // record is settled against the mailbox `mailbox` (which the caller holds locked, or which
  // no one else writes): taken as stored when the mailbox grew by its length, cut back when the
  // mailbox holds only a part of it, forgotten when the mailbox did not grow.
  void load(const std::string& path, const std::string& account, const std::string& mailbox);

  // The UIDVALIDITY of the records (0: none yet).
  uint32_t uid_validity() const { return validity_; }
  bool contains(uint32_t uid) const { return uids_.count(uid) != 0; }
  bool knows_message_id(const std::string& id) const {
    return !id.empty() && message_ids_.count(id) != 0;
  }
  // A new UIDVALIDITY: the UIDs no longer mean anything; the Message-IDs are kept for the check.
  void change_validity(uint32_t validity);

  // The tentative line before a message is written, the plain one after (flushed each time).
  bool begin(uint32_t uid, const std::string& message_id, int64_t mailbox_size, int64_t length);
  bool stored(uint32_t uid, const std::string& message_id);
  // Marks a message as had without storing it (its Message-ID is in the mailbox already).
  bool known(uint32_t uid, const std::string& message_id) { return stored(uid, message_id); }
  bool sync();

  // Writes the file again: other accounts' lines as they were, and of this account the UIDs in
  // `on_server` (the others were expunged for good).
  bool save(const std::set<uint32_t>& on_server);

 private:
  bool append(const std::string& line);

  std::string path_;
  std::string account_;
  uint32_t validity_ = 0;
  std::map<uint32_t, std::string> uids_;  // UID to Message-ID
  std::set<std::string> message_ids_;
};

}  // namespace orv
