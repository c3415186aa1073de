/*
 * Converts the alias hash table to and from its fixed-size byte image and finds names in it by
 * hashing with linear probing. Whatever fills a table must place names by alias_home_slot and step
 * on in the same way, or the lookup will not reach them.
 */
#include "reader/core/alias_file_format.h"

#include <algorithm>

#include "platform/text/ascii_case.h"

namespace orv {

namespace {}  // namespace

// "ab" sums to 97 + 98 = 195 and so starts at slot 6, as does "BA".
int alias_home_slot(std::string_view name) {
  unsigned sum = 0;
  for (char c : name) sum += static_cast<unsigned char>(platform::text::ascii_lower(c));
  return int(sum % alias_slots);
}

int find_alias_slot(const AliasTable& table, std::string_view name) {
  if (name.empty() || name.size() > alias_lookup_limit) return -1;
  int slot = alias_home_slot(name);
  for (int probes = 0; probes < alias_slots; ++probes) {
    const AliasSlot& entry = table[size_t(slot)];
    // A free slot ends the search, so emptying one in the middle of a run would hide the names
    // placed beyond it.
    if (entry.name.empty()) return -1;
    if (platform::text::equal_ascii_blind(entry.name, name)) return slot;
    slot = (slot + 1) % alias_slots;
  }
  return -1;  // a full table without the name
}

std::string encode_alias_table(const AliasTable& table) {
  std::string bytes(alias_hash_file_size, '\0');
  for (size_t i = 0; i < table.size(); ++i) {
    char* record = bytes.data() + i * alias_record_size;
    const AliasSlot& slot = table[i];
    // The copy stops at 47 characters, so the zero fill leaves a NUL after the longest name.
    slot.name.copy(record, std::min(slot.name.size(), alias_name_limit));
    // Low byte first on any machine: offset 300 is stored as 2C 01 00 00.
    for (int b = 0; b < 4; ++b)
      record[alias_name_field + size_t(b)] = char((slot.offset >> (8 * b)) & 0xFF);
  }
  return bytes;
}

bool decode_alias_table(std::string_view bytes, AliasTable& table_r) {
  table_r = AliasTable{};
  // The table is already cleared here, so short input leaves no old entries behind; bytes past the
  // expected size are ignored.
  if (bytes.size() < alias_hash_file_size) return false;
  for (size_t i = 0; i < table_r.size(); ++i) {
    const char* record = bytes.data() + i * alias_record_size;
    std::string_view field(record, alias_name_field);
    table_r[i].name = std::string(field.substr(0, field.find('\0')));
    uint32_t offset = 0;
    for (int b = 3; b >= 0; --b)
      offset = (offset << 8) | static_cast<unsigned char>(record[alias_name_field + size_t(b)]);
    table_r[i].offset = offset;
  }
  return true;
}

}  // namespace orv
