#pragma once
// The unique ids (POP3 UIDL) of the messages already stored whole, per account, in a small file
// beside the profile: a message the server still holds after a session that died before QUIT is
// then deleted, not stored a second time.
//
// An account is a protocol, a user and a server with its port: "pop3://USER@HOST:PORT". The
// file is text, one record a line, fields separated by a TAB:
//   ?ACCOUNT<TAB>ID    the message with ID is about to be written to the mailbox
//   ACCOUNT<TAB>ID     the message with ID is stored
//   ACCOUNT<TAB>ID<TAB>TIME  the same, stored at TIME (seconds since 1970), for "keep for N
//                      days" (an id holds no TAB: RFC 1939 7 allows only visible characters)
//   -ACCOUNT<TAB>ID    forget it again: QUIT deleted it, and the server may give its id to a
//                      new message (RFC 1939 7)
//   #boot BOOTID       the records below were appended, without an fsync, while the system of
//                      that boot id ran
//   #synced            the records above are on disk, and so are the messages they name
//   USER@HOST<TAB>ID   the form of older versions, without protocol and port: read once as an
//                      id of the account on the protocol's own port, and written anew
// Each id is appended the moment its message is stored, so a run killed at any point leaves
// every stored message recorded; one killed between a message's write and its id's leaves the
// id "about to be written", and the next run looks at the end of the mailbox to see whether it
// was. The ids a crash of the whole system may have kept from the
// disk while the mailbox lost their messages (appended in an earlier boot, never synced) count
// as not stored: such a message is fetched again rather than deleted unfetched. At the end of a
// session the file is written anew, compact, through a temporary file and a rename.
//
// The contract: the bool calls return false when the file could not be written.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/dos_file.h"

namespace orv {

class Pop3SeenIds {
 public:
  // The file beside the profile (WINORV.INI).
  static std::string default_path();
  // "pop3://user@host:port"; `protocol` is "pop3" (other retrievers use their own word).
  static std::string account_key(const std::string& protocol, const std::string& user,
                                 const std::string& host, uint16_t port);

  // Reads the ids of `account` from `path`; a missing file gives none. `legacy_account`
  // ("user@host", or empty) names the lines of the older form that belong to it.
  void load(const std::string& path, const std::string& account,
            const std::string& legacy_account = "");
  bool contains(const std::string& id) const { return ids().count(id) != 0; }

  // The message with `id` is about to be written out; then, once it has been, record().
  bool intend(const std::string& id);
  // True for an id whose message was about to be written when its run ended: whether it was
  // written only the mailbox can tell.
  bool pending(const std::string& id) const { return pending_.count(id) != 0; }
  // It was not written after all (the message was cut back or never began).
  void cancel(const std::string& id) { pending_.erase(id); }
  // The message with `id` has been stored (its text written out): appended to the file at once,
  // with the time `now`.
  bool record(const std::string& id, int64_t now);
  // When the message with `id` was stored, in seconds since 1970; 0 when the file did not say
  // (an id of an older version: its time starts at the next save()).
  // QUIT is about to delete the messages with these ids: they are forgotten, written out at
  // once; sync() then makes them durable (with the mailbox synced before), while QUIT is on its
  // way, so that a kill between the two leaves as short a window as can be.
  bool forget(const std::vector<std::string>& ids);
  bool sync();
  // Writes the file anew. With `on_server`, this account keeps only the ids the server still
  // lists (the others are gone from it for good).
  // Ids whose time is not known get `now`.
  bool save(const std::set<std::string>* on_server, int64_t now);
  int64_t stored_at(const std::string& id) const;

 private:
  const std::set<std::string>& ids() const;
  bool append(const std::string& text, bool sync);

  std::string path_;
  std::string account_;
  std::string legacy_account_;
  // Every account's ids, as the file holds them after its records are applied.
  std::map<std::string, std::set<std::string>> accounts_;
  std::set<std::string> pending_;  // of this account
  // When each id of each account was stored, where the file says.
  std::map<std::string, std::map<std::string, int64_t>> stored_at_;
  std::unique_ptr<platform::DosFile> journal_;
};

}  // namespace orv
