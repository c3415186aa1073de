/*
 * Compiles the alias text file of a home directory into two files: a data file with one address
 * record per line, and a hash table that maps each alias name to the offset of its record.
 * build_alias_database reads the whole text, joins continued lines, parses each alias and checks
 * names and their number before it writes anything, so a malformed line leaves the existing
 * database alone. Both files are first written in full under fresh names, then renamed into place.
 * The first problem ends the run, reported with the file and, for a bad line, its number.
 */
#include "reader/compose/newalias.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/home_directory.h"
#include "platform/text/ascii_case.h"
#include "reader/core/alias_file_format.h"
#include "reader/ops/address_words.h"

namespace orv {

namespace {

struct AliasLine {
  int number = 0;  // line of aliastxt it starts on
  std::string text;
};

// All names of one alias share one record. `line` is kept for the message about a later duplicate.
struct Alias {
  std::vector<std::string> names;
  // "address", "address (Full Name)", or "!" and comma-separated members for a group.
  std::string record;
  int line = 0;
};

bool valid_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::vector<AliasLine> logical_lines(const std::string& text) {
  std::vector<AliasLine> lines;
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    // Counts physical lines, including comments and empty ones, so that error messages give the
    // number an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A "#" marks a comment only in the first column; after a blank it is part of a continuation.
    // Skipped lines do not end an alias, so an indented line after a comment still continues the
    // one before.
    if (trim_white(line).empty() || line[0] == '#') continue;
    // An indented line with no alias before it is kept as a line of its own.
    if ((line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
      lines.back().text += " " + trim_white(line);
      continue;
    }
    lines.push_back({number, line});
  }
  return lines;
}

std::vector<std::string> split_commas(std::string_view text) {
  std::vector<std::string> parts;
  size_t pos = 0;
  // With <= there is at least one part, even for empty text, and a comma at the end gives an empty
  // last part. parse_alias relies on this.
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    parts.push_back(
        trim_white(text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos)));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return parts;
}

// One alias from its line; false with `problem_r` when the line is malformed.
bool parse_alias(const AliasLine& line, Alias& alias_r, std::string& problem_r) {
  size_t first = line.text.find('=');
  if (first == std::string::npos) {
    problem_r = "no '=' between the alias names and the address";
    return false;
  }
  std::string full_name, address;
  // Two forms: "joe = j@x" gives the record "j@x", and "joe = Joe Doe = j@x" gives "j@x (Joe
  // Doe)". Any further "=" stays in the address.
  size_t second = line.text.find('=', first + 1);
  if (second == std::string::npos) {
    address = trim_white(std::string_view(line.text).substr(first + 1));
  } else {
    full_name = trim_white(std::string_view(line.text).substr(first + 1, second - first - 1));
    address = trim_white(std::string_view(line.text).substr(second + 1));
  }
  alias_r = Alias{};
  alias_r.line = line.number;
  // An empty name fails valid_name, and split_commas returns at least one part, so after this loop
  // `names` is not empty and names.front() below is valid.
  for (const std::string& name : split_commas(std::string_view(line.text).substr(0, first))) {
    if (name.size() > alias_name_limit) {
      problem_r = "alias name longer than " + std::to_string(alias_name_limit) + " bytes: " + name;
      return false;
    }
    if (!valid_name(name)) {
      problem_r = "bad alias name \"" + name + "\" (letters, digits, '-', '_' and '.' only)";
      return false;
    }
    alias_r.names.push_back(name);
  }
  if (address.empty()) {
    problem_r = "no address for " + alias_r.names.front();
    return false;
  }
  // A comma makes it a group. Empty members are dropped, so "a, ,b" is stored as "!a,b"; a full
  // name given for a group does not enter the record.
  if (address.find(',') != std::string::npos) {
    std::string members;
    for (const std::string& member : split_commas(address)) {
      if (member.empty()) continue;
      members += (members.empty() ? "" : ",") + member;
    }
    if (members.empty()) {
      problem_r = "no members in the group " + alias_r.names.front();
      return false;
    }
    alias_r.record = "!" + members;
  } else {
    alias_r.record = full_name.empty() ? address : address + " (" + full_name + ")";
  }
  // Measured on the finished record, so the "!" or the full name with its parentheses counts too.
  if (alias_r.record.size() > alias_data_record_limit) {
    problem_r =
        "the address is longer than " + std::to_string(alias_data_record_limit) + " characters";
    return false;
  }
  return true;
}

// Writes `bytes` to a fresh file beside `path`, flushed; its name in `fresh_r`.
bool write_fresh(const std::string& path, const std::string& bytes, std::string& fresh_r) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fresh_r = path + ".new" + std::to_string(attempt);
    auto file = platform::DosFile::create_exclusive(fresh_r, true);
    if (!file) {
      // A name already taken, perhaps left by an interrupted run, is passed over for the next
      // number; any other error ends the attempts.
      if (errno == EEXIST) continue;
      return false;
    }
    bool ok = file->write(bytes) == bytes.size() && file->sync();
    // close() stands first so that it runs even after a failed write, and its own failure counts
    // as well. A file not written whole is removed.
    ok = file->close() && ok;
    if (!ok) platform::remove_file(fresh_r);
    return ok;
  }
  return false;
}

std::string system_error() { return std::strerror(errno); }

}  // namespace

int build_alias_database(const std::string& home_dir, std::string& error_r) {
  const std::string text_path = home_dir + "/" + alias_text_name;
  auto in = platform::DosFile::open(text_path, "rb");
  if (!in) {
    error_r = text_path + ": " + system_error();
    return 1;
  }
  std::string text;
  char buf[8192];
  for (size_t got; (got = in->read(buf, sizeof buf)) > 0;) text.append(buf, got);

  std::vector<Alias> aliases;
  size_t name_count = 0;
  for (const AliasLine& line : logical_lines(text)) {
    Alias alias;
    std::string problem;
    if (!parse_alias(line, alias, problem)) {
      error_r = text_path + ":" + std::to_string(line.number) + ": " + problem;
      return 1;
    }
    for (const std::string& name : alias.names) {
      for (const Alias& earlier : aliases)
        for (const std::string& other : earlier.names)
          if (platform::text::equal_ascii_blind(name, other)) {
            error_r = text_path + ":" + std::to_string(line.number) + ": alias " + name +
                      " is already defined on line " + std::to_string(earlier.line);
            return 1;
          }
    }
    name_count += alias.names.size();
    // Besides the capacity, this keeps the search for a free slot below finite: with more names
    // than slots it would circle a full table for ever.
    if (name_count > size_t(alias_slots)) {
      error_r = text_path + ":" + std::to_string(line.number) + ": more than " +
                std::to_string(alias_slots) + " alias names; the database holds " +
                std::to_string(alias_slots);
      return 1;
    }
    aliases.push_back(std::move(alias));
  }

  AliasTable table;
  std::string data;
  for (const Alias& alias : aliases) {
    // Taken before the record is appended, so it points at the record's first byte: after a first
    // record "j@x" and its line end the second starts at 4.
    uint32_t offset = uint32_t(data.size());
    data += alias.record + "\n";
    for (const std::string& name : alias.names) {
      // When the home slot is taken the name goes into the next free one, wrapping to 0 after the
      // last, so its position depends on the names entered before it.
      int slot = alias_home_slot(name);
      while (!table[size_t(slot)].name.empty()) slot = (slot + 1) % alias_slots;
      table[size_t(slot)] = AliasSlot{name, offset};
    }
  }

  const std::string data_path = home_dir + "/" + alias_data_name;
  const std::string hash_path = home_dir + "/" + alias_hash_name;
  std::string fresh_data, fresh_hash;
  if (!write_fresh(data_path, data, fresh_data)) {
    error_r = data_path + ": " + system_error();
    return 1;
  }
  // Both fresh files must be complete before either old one is replaced; if this one fails, the
  // data file already written is removed.
  if (!write_fresh(hash_path, encode_alias_table(table), fresh_hash)) {
    error_r = hash_path + ": " + system_error();
    platform::remove_file(fresh_data);
    return 1;
  }
  if (!platform::rename_file(fresh_data, data_path) ||
      !platform::rename_file(fresh_hash, hash_path)) {
    error_r = home_dir + ": " + system_error();
    // Either rename may have failed, so both fresh names are cleared.
    platform::remove_file(fresh_data);
    platform::remove_file(fresh_hash);
    return 1;
  }
  return 0;
}

int newalias_main(int argc, char** argv) {
  std::string home;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    // Takes "-h DIR" and "-hDIR", the last one given winning. A lone "-h" at the end has no
    // directory and falls through to the usage text and status 2.
    if (word == "-h" && i + 1 < argc) {
      home = argv[++i];
    } else if (word.starts_with("-h") && word.size() > 2) {
      home = std::string(word.substr(2));
    } else {
      std::fprintf(stderr, "usage: newalias [-h HOMEDIR]\n");
      return 2;
    }
  }
  if (home.empty()) home = platform::home_directory();
  std::string error;
  if (build_alias_database(home, error) != 0) {
    std::fprintf(stderr, "newalias: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace orv
