/*
 * Loads mailcap entries into a list, finds them by content type or exact name, and keeps one list
 * for callers to share. Order matters, as lookups return the first entry that fits. The cursor
 * works on a copy of an entry, which reaches the list only through update.
 */
#include "mime/mailcap_database.h"

#include <cstdlib>
#include <optional>

#include "common/mailcap_files.h"
#include "mime/mailcap_reader.h"
#include "mime/mime_text.h"
#include "platform/fs/dos_file.h"

namespace mime {

bool type_matches(std::string_view content_type, std::string_view pattern) {
  while (!pattern.empty() && is_white(static_cast<unsigned char>(pattern.back())))
    pattern.remove_suffix(1);
  // Only content_type is folded, so pattern must be in lower case to match. Both callers first
  // check that content_type has at least n characters.
  auto same_folded = [&](size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (ascii_lower(content_type[i]) != pattern[i]) return false;
    return true;
  };
  if (content_type.size() == pattern.size() && same_folded(pattern.size())) return true;
  size_t n = pattern.size();
  if (n >= 2 && pattern[n - 1] == '*' && pattern[n - 2] == '/') {
    size_t slash = n - 2;
    return content_type.size() > slash && content_type[slash] == '/' && same_folded(slash);
  }
  return false;
}

MailcapEntry* MailcapDatabase::find_entry_for_type(std::string_view content_type) {
  for (MailcapEntry& e : entries) {
    // The stored type itself is trimmed, so a later find_entry_by_name compares against the
    // trimmed text.
    while (!e.type.empty() && is_white(static_cast<unsigned char>(e.type.back())))
      e.type.pop_back();
    if (type_matches(content_type, e.type)) return &e;
  }
  return nullptr;
}

MailcapEntry* MailcapDatabase::find_entry_by_name(std::string_view name) {
  for (MailcapEntry& e : entries)
    if (e.type == name) return &e;
  return nullptr;
}

bool MailcapCursor::seek_name(std::string_view name) {
  // Without a match index_ is left at entries.size().
  for (index_ = 0; index_ < db_.entries.size(); ++index_)
    if (db_.entries[index_].type == name) break;
  load();
  return !at_end();
}

void MailcapCursor::load() {
  if (!at_end()) entry = db_.entries[index_];
}

void MailcapCursor::update() {
  if (at_end()) return;
  db_.entries[index_] = entry;
  db_.changed = true;
}

bool load_mailcap_file(std::string_view file_name, MailcapDatabase& db) {
  std::unique_ptr<platform::DosFile> in = platform::DosFile::open(file_name, "rt");
  if (!in) return false;
  size_t before = db.entries.size();
  while (!in->eof() && !in->error()) {
    std::optional<MailcapEntry> e = read_mailcap_entry(*in);
    if (e) db.entries.push_back(std::move(*e));
  }
  // A file that opens but yields no entry returns false too, so load_mailcap tries the next name.
  return db.entries.size() > before;
}

MailcapDatabase load_mailcap() {
  MailcapDatabase db;
  for (const std::string& name : orv::mailcap_search_list()) {
    if (load_mailcap_file(name, db)) break;
  }
  return db;
}

namespace {
std::unique_ptr<MailcapDatabase>& shared_slot() {
  static std::unique_ptr<MailcapDatabase> slot;
  return slot;
}
}  // namespace

MailcapDatabase& shared_mailcap() {
  std::unique_ptr<MailcapDatabase>& slot = shared_slot();
  if (!slot) slot = std::make_unique<MailcapDatabase>(load_mailcap());
  return *slot;
}

void install_shared_mailcap(MailcapDatabase db) {
  // This destroys the list held before, so references from earlier shared_mailcap calls become
  // invalid.
  shared_slot() = std::make_unique<MailcapDatabase>(std::move(db));
}

}  // namespace mime
