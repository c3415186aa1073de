#pragma once
// The unique ids (POP3 UIDL) of the messages already stored whole, per account, in a small file
// beside the profile: a message the server still holds after a session that died before QUIT is
// then deleted, not stored a second time.
//
// The file holds one line per message, "ACCOUNT<TAB>ID", and is replaced whole through a
// temporary file and a rename, so a crash leaves the old list or the new one.

#include <set>
#include <string>

namespace orv {

class Pop3SeenIds {
 public:
  // The file beside the profile (WINORV.INI).
  static std::string default_path();

  // Reads the ids of `account` ("user@host") from `path`; a missing file gives none.
  void load(const std::string& path, const std::string& account);
  bool contains(const std::string& id) const { return ids_.count(id) != 0; }
  void add(const std::string& id) { ids_.insert(id); }

  // Writes the file again: the lines of other accounts as they were, and of this account the
  // ids the server still lists (the others are gone from it for good). False on failure.
  bool save(const std::set<std::string>& on_server) const;

 private:
  std::string path_;
  std::string account_;
  std::set<std::string> ids_;
};

}  // namespace orv
