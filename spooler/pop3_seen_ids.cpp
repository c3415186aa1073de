/*
 * Replays a text journal of message ids into sets held in memory, appends to it as messages are
 * stored, and rewrites it compactly on request. load() comes first, since it fixes the path and
 * account that the other calls use. For each message intend() then record() follow, and forget()
 * undoes records; all three change memory first, then go through append(), which opens the journal
 * on first use. load() believes appended records only if they were written in the running boot or
 * are followed by a synced mark.
 */
#include "spooler/pop3_seen_ids.h"

#include "platform/fs/dos_fs.h"
#include "platform/process/boot_id.h"
#include "platform/profile/profile_location.h"

namespace orv {

namespace {

constexpr const char* boot_mark = "#boot ";
constexpr const char* synced_mark = "#synced";

// Splits "ACCOUNT<TAB>ID", with "<TAB>TIME" after it where it was written; false for a line
// of another shape. `time_r` is 0 without a time.
bool split_line(const std::string& line, std::string& account_r, std::string& id_r,
                int64_t& time_r) {
  // With "a<TAB>b<TAB>12" the first tab is at 1, id_r starts as "b<TAB>12", its own tab at 1 cuts
  // it to "b", and the time is 12. An accepted line has a non-empty account, which load() relies
  // on when it looks at who[0].
  size_t tab = line.find('\t');
  if (tab == 0 || tab == std::string::npos || tab + 1 >= line.size()) return false;
  account_r = line.substr(0, tab);
  id_r = line.substr(tab + 1);
  time_r = 0;
  size_t second = id_r.find('\t');
  if (second != std::string::npos) {
    const std::string when = id_r.substr(second + 1);
    id_r.resize(second);
    if (id_r.empty()) return false;
    // At most 18 digits always fit in an int64_t, so stoll cannot throw for range. Any other time
    // text leaves 0, and the id still counts.
    if (!when.empty() && when.find_first_not_of("0123456789") == std::string::npos &&
        when.size() < 19)
      time_r = std::stoll(when);
  }
  return true;
}

std::string id_line(const std::string& account, const std::string& id, int64_t time) {
  std::string line = account + "\t" + id;
  if (time > 0) line += "\t" + std::to_string(time);
  return line + "\n";
}

std::string chomp(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

bool is_legacy(const std::string& account) { return account.find("://") == std::string::npos; }

}  // namespace

std::string Pop3SeenIds::default_path() { return platform::locate_profile("pop3ids").path; }

std::string Pop3SeenIds::account_key(const std::string& protocol, const std::string& user,
                                     const std::string& host, uint16_t port) {
  return protocol + "://" + user + "@" + host + ":" + std::to_string(port);
}

// An account without ids yields a shared empty set, so a lookup neither adds an entry nor returns
// a dangling reference.
const std::set<std::string>& Pop3SeenIds::ids() const {
  static const std::set<std::string> none;
  auto found = accounts_.find(account_);
  return found == accounts_.end() ? none : found->second;
}

void Pop3SeenIds::load(const std::string& path, const std::string& account,
                       const std::string& legacy_account) {
  path_ = path;
  account_ = account;
  legacy_account_ = legacy_account;
  accounts_.clear();
  pending_.clear();
  stored_at_.clear();
  journal_.reset();
  auto file = platform::DosFile::open(path, "rb");
  if (!file) return;
  const std::string this_boot = platform::boot_id();
  // Ids appended in another boot and never marked synced wait here, and are dropped unless a
  // mark follows.
  bool trusted = true;
  std::vector<std::pair<std::string, std::string>> unsure;
  std::string line, who, id;
  int64_t when = 0;
  while (line.clear(), file->gets(line)) {
    line = chomp(line);
    if (line.starts_with(boot_mark)) {
      // Ids still unsure at a new boot mark never reach accounts_. Those of this account stay in
      // pending_, so the mailbox can still settle them. Records before the first mark, the form
      // save() writes, are trusted.
      unsure.clear();
      const std::string boot = line.substr(std::char_traits<char>::length(boot_mark));
      trusted = !boot.empty() && boot == this_boot;
      continue;
    }
    if (line == synced_mark) {
      // What came before is on disk; what follows in the same boot is not, yet.
      for (auto& [a, i] : unsure) {
        accounts_[a].insert(i);
        if (a == account_) pending_.erase(i);
      }
      unsure.clear();
      continue;
    }
    if (!split_line(line, who, id, when) || who[0] == '#') continue;
    if (who[0] == '?') {
      // Only the mailbox can tell, whichever boot wrote it.
      if (who.substr(1) == account_) pending_.insert(id);
      continue;
    }
    if (who[0] == '-') {
      // Forgetting is always safe: at worst a message is fetched a second time.
      who.erase(0, 1);
      if (who == account_) pending_.erase(id);
      if (auto found = accounts_.find(who); found != accounts_.end()) found->second.erase(id);
      // Without this, a later synced mark would bring the forgotten id back from the unsure list.
      std::erase(unsure, std::make_pair(who, id));
    } else if (trusted) {
      accounts_[who].insert(id);
      if (when > 0) stored_at_[who][id] = when;
      if (who == account_) pending_.erase(id);
    } else {
      if (when > 0) stored_at_[who][id] = when;
      unsure.emplace_back(who, id);
      if (who == account_) pending_.insert(id);  // the mailbox may still tell
    }
  }
  if (!legacy_account_.empty()) {
    if (auto old = accounts_.find(legacy_account_); old != accounts_.end()) {
      // Insertion keeps existing entries, so a time already recorded under the new name wins over
      // the old one.
      accounts_[account_].insert(old->second.begin(), old->second.end());
      stored_at_[account_].insert(stored_at_[legacy_account_].begin(),
                                  stored_at_[legacy_account_].end());
    }
  }
}

bool Pop3SeenIds::append(const std::string& text, bool sync) {
  if (!journal_) {
    platform::make_parent_directories(path_);
    // Each newly opened journal starts with a boot mark, so records appended after a compact
    // rewrite are not taken for part of its trusted, unmarked lines.
    journal_ = platform::DosFile::open(path_, "ab");
    if (!journal_) return false;
    std::string boot = platform::boot_id();
    // Unknown: no boot can vouch for what follows, so it counts only once synced.
    if (boot.empty()) boot = "?";
    if (!journal_->puts(std::string(boot_mark) + boot + "\n")) return false;
  }
  if (!journal_->puts(text)) return false;
  return sync ? journal_->sync() : journal_->flush();
}

// Call this before the mailbox write begins; otherwise a run killed in between leaves no trace of
// the doubt. The line is flushed, not synced.
bool Pop3SeenIds::intend(const std::string& id) {
  pending_.insert(id);
  return append("?" + account_ + "\t" + id + "\n", false);
}

bool Pop3SeenIds::record(const std::string& id, int64_t now) {
  accounts_[account_].insert(id);
  stored_at_[account_][id] = now;
  pending_.erase(id);
  return append(id_line(account_, id, now), false);
}

int64_t Pop3SeenIds::stored_at(const std::string& id) const {
  auto account = stored_at_.find(account_);
  if (account == stored_at_.end()) return 0;
  auto found = account->second.find(id);
  return found == account->second.end() ? 0 : found->second;
}

bool Pop3SeenIds::forget(const std::vector<std::string>& ids) {
  if (ids.empty()) return true;
  std::string text;
  for (const std::string& id : ids) {
    accounts_[account_].erase(id);
    stored_at_[account_].erase(id);
    pending_.erase(id);
    text += "-" + account_ + "\t" + id + "\n";
  }
  // The synced mark vouches for all unsure records above it since the last boot mark, not just
  // these ids, so their messages must already be on disk.
  return append(text + synced_mark + "\n", false);
}

// With no journal open nothing was appended since load() or save(), so there is nothing to sync
// and the call succeeds.
bool Pop3SeenIds::sync() { return !journal_ || journal_->sync(); }

bool Pop3SeenIds::save(const std::set<std::string>* on_server, int64_t now) {
  // A null on_server prunes nothing, whereas an empty set removes every stored id of this account.
  if (on_server) {
    std::set<std::string>& mine = accounts_[account_];
    std::erase_if(mine, [on_server](const std::string& id) { return !on_server->count(id); });
  }
  std::string text;
  for (const auto& [account, ids] : accounts_) {
    // The old lines of this account now live under its new name.
    if (account == legacy_account_ && is_legacy(account)) continue;
    std::map<std::string, int64_t>& times = stored_at_[account];
    for (const std::string& id : ids) {
      // This is a reference into stored_at_, so a time filled in here is also what stored_at()
      // returns afterwards. An id with time 0 saved at now = 1000 is written with 1000 and keeps
      // it in later saves.
      int64_t& when = times[id];
      if (when <= 0) when = now;
      text += id_line(account, id, when);
    }
  }
  for (const std::string& id : pending_) text += "?" + account_ + "\t" + id + "\n";
  // The journal is closed before the file is replaced, so that the next append() opens the new
  // file and writes a fresh boot mark.
  journal_.reset();
  platform::make_parent_directories(path_);
  return platform::replace_file_contents(path_, text);
}

}  // namespace orv
