/*
 * Keeps the ids of one account in memory and rewrites the list on disk that several accounts
 * share. load() must come before save(), since it sets the path and account that save() works
 * with. The first tab of a line ends the account, so an account name must not contain one.
 */
#include "spooler/pop3_seen_ids.h"

#include <memory>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/profile/profile_location.h"

namespace orv {

namespace {

// Splits "ACCOUNT<TAB>ID"; false for a line of another shape.
bool split_line(const std::string& line, std::string& account_r, std::string& id_r) {
  size_t tab = line.find('\t');
  if (tab == std::string::npos || tab + 1 >= line.size()) return false;
  account_r = line.substr(0, tab);
  id_r = line.substr(tab + 1);
  return true;
}

std::string chomp(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

std::string Pop3SeenIds::default_path() { return platform::locate_profile("pop3ids").path; }

void Pop3SeenIds::load(const std::string& path, const std::string& account) {
  path_ = path;
  account_ = account;
  ids_.clear();
  auto file = platform::DosFile::open(path, "rb");
  if (!file) return;
  std::string line, who, id;
  while (line.clear(), file->gets(line)) {
    if (split_line(chomp(line), who, id) && who == account_) ids_.insert(id);
  }
}

bool Pop3SeenIds::save(const std::set<std::string>& on_server) const {
  std::string text;
  if (auto old = platform::DosFile::open(path_, "rb")) {
    std::string line, who, id;
    while (line.clear(), old->gets(line)) {
      std::string whole = chomp(line);
      // Lines of the own account are left out here and written anew from ids_ below; lines of
      // another shape are dropped.
      if (split_line(whole, who, id) && who != account_) text += whole + "\n";
    }
  }
  for (const std::string& id : ids_)
    if (on_server.count(id) != 0) text += account_ + "\t" + id + "\n";

  platform::make_parent_directories(path_);
  const std::string temp = path_ + ".tmp";
  // A temporary file left by a run that stopped midway would make the exclusive create fail.
  platform::remove_file(temp);
  auto out = platform::DosFile::create_exclusive(temp, true);
  if (!out) return false;
  bool ok = out->puts(text) && out->sync();
  // Closed even when writing failed, and before the rename; a failed close also keeps the old
  // list.
  ok = out->close() && ok;
  if (ok) ok = platform::rename_file(temp, path_);
  if (!ok) platform::remove_file(temp);
  return ok;
}

}  // namespace orv
