/*
 * Keeps a tab-separated journal of stored messages and rebuilds the maps of one account from it.
 * load() comes first, since it sets the path, account and UIDVALIDITY that the writing calls put
 * into their lines. Records are replayed in file order, so a later line for the same UID wins.
 * begin() and stored() append one line each, and save() later rewrites the journal without the
 * records no longer needed.
 */
#include "spooler/imap_seen_uids.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/profile/profile_location.h"

namespace orv {

namespace {

// Empty fields are kept, so a record with an empty Message-ID still counts four fields.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return fields;
    at = tab + 1;
  }
}

std::string chomp(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// A decimal number that fits, or nullopt.
std::optional<uint64_t> number(const std::string& text) {
  // Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so the sum below
  // cannot overflow.
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

}  // namespace

std::string ImapSeenUids::default_path() { return platform::locate_profile("imapids").path; }

void ImapSeenUids::load(const std::string& path, const std::string& account,
                        const std::string& mailbox) {
  path_ = path;
  account_ = account;
  validity_ = 0;
  uids_.clear();
  message_ids_.clear();
  struct Tentative {
    uint32_t uid;
    std::string message_id;
    uint64_t size, length;
  };
  std::optional<Tentative> tentative;
  auto file = platform::DosFile::open(path, "rb");
  if (!file) return;
  std::string line;
  while (line.clear(), file->gets(line)) {
    std::vector<std::string> f = split_tabs(chomp(line));
    if ((f.size() != 4 && f.size() != 6) || f[0] != account_) continue;
    auto validity = number(f[1]);
    auto uid = number(f[2]);
    if (!validity || !uid || *validity == 0 || *validity > UINT32_MAX || *uid > UINT32_MAX)
      continue;
    // Any change counts, not only a rise: after records under 5 and then 7, only the UIDs under 7
    // remain, but the Message-IDs of both.
    if (*validity != validity_) {
      // Records of an older UIDVALIDITY keep only their Message-IDs.
      uids_.clear();
      validity_ = static_cast<uint32_t>(*validity);
    }
    // Any later valid record of this account settles the earlier tentative one, so only a last one
    // survives the loop.
    tentative.reset();
    if (f.size() == 6) {
      auto size = number(f[4]), length = number(f[5]);
      if (size && length) tentative = Tentative{static_cast<uint32_t>(*uid), f[3], *size, *length};
      continue;
    }
    uids_[static_cast<uint32_t>(*uid)] = f[3];
    if (!f[3].empty()) message_ids_.insert(f[3]);
  }
  if (!tentative) return;
  platform::FileStat st;
  uint64_t now = platform::stat_file(mailbox, st) ? st.size : 0;
  // With size 1000 and length 200, a mailbox of 1200 or 1201 bytes has the message, 1100 is cut
  // back to 1000, and 1000 is left alone.
  uint64_t end = tentative->size + tentative->length;
  // One more byte: the line feed put after a mailbox's unterminated last line.
  if (now == end || now == end + 1) {
    // Appends the missing plain line too, so the next load need not look at the mailbox size.
    stored(tentative->uid, tentative->message_id);
  } else if (now > tentative->size && now < end) {
    platform::truncate_file(mailbox, tentative->size);
  }
}

// Writes nothing itself; the next appended record carries the new number. Records made under 0
// would be skipped by load().
void ImapSeenUids::change_validity(uint32_t validity) {
  validity_ = validity;
  uids_.clear();
}

bool ImapSeenUids::append(const std::string& line) {
  platform::make_parent_directories(path_);
  auto file = platform::DosFile::open(path_, "ab");
  if (!file) return false;
  bool ok = file->puts(line) && file->flush();
  // close() stands first so that it runs even after a failed write.
  return file->close() && ok;
}

// Leaves the maps alone, so contains() stays false until stored(). The Message-ID must hold no tab
// or line break, as load() goes by the field count.
bool ImapSeenUids::begin(uint32_t uid, const std::string& message_id, int64_t mailbox_size,
                         int64_t length) {
  return append(account_ + "\t" + std::to_string(validity_) + "\t" + std::to_string(uid) + "\t" +
                message_id + "\t" + std::to_string(mailbox_size) + "\t" + std::to_string(length) +
                "\n");
}

// The maps are updated before the write, so contains() is true even when this returns false.
bool ImapSeenUids::stored(uint32_t uid, const std::string& message_id) {
  uids_[uid] = message_id;
  if (!message_id.empty()) message_ids_.insert(message_id);
  return append(account_ + "\t" + std::to_string(validity_) + "\t" + std::to_string(uid) + "\t" +
                message_id + "\n");
}

bool ImapSeenUids::sync() {
  auto file = platform::DosFile::open(path_, "ab");
  return file && file->sync() && file->close();
}

bool ImapSeenUids::save(const std::set<uint32_t>& on_server) {
  std::string text;
  if (auto old = platform::DosFile::open(path_, "rb")) {
    std::string line;
    while (line.clear(), old->gets(line)) {
      std::string whole = chomp(line);
      std::vector<std::string> f = split_tabs(whole);
      // Drops this account's tentative lines as well; its plain ones are written again from uids_
      // below.
      if (f.size() >= 4 && f[0] == account_) continue;
      if (!whole.empty()) text += whole + "\n";
    }
  }
  for (const auto& [uid, id] : uids_)
    if (on_server.count(uid) != 0)
      text += account_ + "\t" + std::to_string(validity_) + "\t" + std::to_string(uid) + "\t" + id +
              "\n";

  platform::make_parent_directories(path_);
  return platform::replace_file_contents(path_, text);
}

}  // namespace orv
