/*
 * Turns alias names into mail addresses through a hash table and a data file of text records, both
 * held in memory in the reader's alias database. Each public lookup first calls refresh, which
 * rereads the files when the hash file's times have moved, then runs an Expansion that follows
 * records recursively and gathers the parts. The lookups below refresh take the database as it
 * stands, so refresh has to come first. A typed list goes word by word through the same expansion.
 */
#include "reader/compose/aliasdb.h"

#include <algorithm>
#include <memory>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "reader/core/alias_file_format.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/ops/address_words.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

// The record of `name`, or nothing when it is no alias, in the database as it was last read.
std::optional<std::string> record_of(const AliasDatabase& db, std::string_view name) {
  if (!db.loaded) return std::nullopt;
  int slot = find_alias_slot(db.table, name);
  if (slot < 0) return std::nullopt;
  size_t offset = db.table[size_t(slot)].offset;
  // Without this check an offset past the data would make substr throw.
  if (offset >= db.data.size()) return std::string();
  size_t end = db.data.find_first_of("\r\n", offset);
  if (end == std::string::npos) end = db.data.size();
  return db.data.substr(offset, std::min(end - offset, alias_data_record_limit));
}

std::string database_file(Reader& reader, const char* name) {
  return expand_env_path(reader, reader.paths.home_dir + "/" + name);
}

// Reads the files again when the hash file changed since they were read.
void refresh(Reader& reader) {
  AliasDatabase& db = reader.aliases;
  platform::FileStat st;
  const std::string hash_path = database_file(reader, alias_hash_name);
  bool present = platform::stat_file(hash_path, st);
  if (db.loaded && present && st.modified == db.modified && st.changed == db.changed) return;
  // Emptied before anything is opened, so a failure further down leaves it unloaded and the next
  // lookup tries again.
  db = AliasDatabase{};
  if (!present) return;
  auto hash = platform::DosFile::open(hash_path, "rb");
  if (!hash) return;
  std::string bytes(alias_hash_file_size, '\0');
  size_t got = hash->read(bytes.data(), bytes.size());
  if (got < alias_hash_file_size) {
    terminal_fprintf(stderr, "Failed to read hash table, wanted %d, got %d\n",
                     int(alias_hash_file_size), int(got));
    return;
  }
  // The data file is small (63 records of at most 511 characters): kept whole.
  auto data = platform::DosFile::open(database_file(reader, alias_data_name), "rb");
  if (!data) return;
  char block[8192];
  for (size_t n; (n = data->read(block, sizeof block)) > 0;) db.data.append(block, n);
  decode_alias_table(bytes, db.table);
  // These times were taken before the files were opened, so a hash file rewritten during the read
  // differs from them and is read again.
  db.modified = st.modified;
  db.changed = st.changed;
  db.loaded = true;
}

// One expansion: the parts gathered so far, each after ", ", within 2560 characters.
class Expansion {
 public:
  Expansion(const AliasDatabase& db, TextScreen& screen, bool mailing)
      : db_(db), screen_(screen), mailing_(mailing) {}

  bool lookup(std::string_view raw_name, int depth) {
    std::string name = trim_white(drop_comments(raw_name));
    if (name.empty()) return false;
    std::optional<std::string> record = record_of(db_, name);
    if (!record) return false;
    // An alias that names a real user of the same name ("joe (Joe Bloggs)").
    if (record->starts_with(name) &&
        (record->size() == name.size() || (*record)[name.size()] == ' '))
      return append(*record);
    // Depth is passed by value and counts nesting, not group members: twelve levels pass, the
    // thirteenth is reported. A record that repeats its own name has already returned above, so it
    // never counts as a loop.
    if (++depth > alias_depth_limit) {
      screen_.show_error("Error expanding \"%s\" - probable alias definition loop.", name.c_str());
      return false;
    }
    if (mailing_ && !record->empty() && (*record)[0] == '!') {
      // A group without members ("team = ," made one before newalias refused it) is no alias.
      if (record->find_first_not_of(", \t", 1) == std::string::npos) return false;
      std::string_view members(*record);
      members.remove_prefix(1);
      while (!members.empty()) {
        size_t comma = members.find(',');
        std::string member = trim_white(members.substr(0, comma));
        members = comma == std::string_view::npos ? std::string_view() : members.substr(comma + 1);
        // A member that is no alias is kept as written, and empty ones, as in "!ann,,bob", are
        // skipped.
        if (member.empty() || lookup(member, depth)) continue;
        if (!append(member)) return false;
      }
      return true;
    }
    // A record without address characters may name another alias; if that lookup fails, the record
    // itself is used.
    if (mailing_ && record->find_first_of("!@:") == std::string::npos && lookup(*record, depth))
      return true;
    return append(*record);
  }

  const std::string& text() const { return text_; }

 private:
  bool append(std::string_view part) {
    if (remaining_ < 0) return false;
    // The two extra characters pay for the ", " before each part, so a single part of 2557
    // characters fits and one of 2558 does not.
    remaining_ -= long(part.size()) + 2;
    if (remaining_ <= 0) {
      // The negative value sticks: a later, shorter part cannot slip in and leave a list with a
      // gap.
      remaining_ = -1;
      screen_.set_error("Alias expansion is too long.");
      return false;
    }
    text_.append(", ").append(part);
    return true;
  }

  const AliasDatabase& db_;
  TextScreen& screen_;
  bool mailing_;
  long remaining_ = long(alias_expansion_limit);
  std::string text_;
};

// One lookup on the database as it was last read.
std::optional<std::string> expand_alias(Reader& reader, std::string_view name, bool mailing) {
  // Made anew for each name, so the length limit applies to one alias, not to a whole typed list.
  Expansion expansion(reader.aliases, reader.screen, mailing);
  if (!expansion.lookup(name, 0) || expansion.text().empty()) return std::nullopt;
  return expansion.text().substr(2);
}

}  // namespace

std::optional<std::string> get_alias_address(Reader& reader, std::string_view name, bool mailing) {
  refresh(reader);
  return expand_alias(reader, name, mailing);
}

bool expand_address_list(Reader& reader, std::string_view typed_list, std::string& out_r) {
  // Cleared before the list is read, so typed_list must not view out_r.
  out_r.clear();
  refresh(reader);  // once for the whole list
  int comment_depth = 0;
  bool expanded = false;
  std::string word;
  for (int at = get_word(typed_list, 0, word); at != -2; at = get_word(typed_list, at, word)) {
    std::string_view separator = out_r.empty() ? "" : ", ";
    // "(Joe Bloggs)" comes as "(Joe", raising the depth to 1, and "Bloggs)", lowering it to 0;
    // neither is looked up as an alias.
    if (word[0] == '(') ++comment_depth;
    if (comment_depth > 0) {
      out_r.append(" ").append(word);
      if (word.back() == ')') --comment_depth;
    } else if (word.find_first_of("!@:") != std::string::npos) {
      out_r.append(separator).append(word);
    } else if (std::optional<std::string> alias = expand_alias(reader, word, true)) {
      out_r.append(separator).append(*alias);
      expanded = true;
    } else {
      out_r.append(separator).append(word);
    }
  }
  return expanded;
}

// Clearing the flag is enough, since refresh tests it before comparing times.
void reload_alias_database(AliasDatabase& aliases) { aliases.loaded = false; }

}  // namespace orv
