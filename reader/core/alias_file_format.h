#pragma once
// The binary alias database in the home directory, as newalias writes it and the reader reads
// it: "aliashsh", 63 records of 52 bytes (a NUL-terminated name in 48 bytes, then the 32-bit
// little-endian offset of the alias's record in "aliasdat"), and "aliasdat", one text record
// per alias ending at a line end. A group record starts with '!' and lists its members
// separated by commas.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

inline constexpr int alias_slots = 63;
inline constexpr size_t alias_record_size = 52;
inline constexpr size_t alias_name_field = 48;
inline constexpr size_t alias_hash_file_size = alias_slots * alias_record_size;  // 3276
inline constexpr size_t alias_name_limit = alias_name_field - 1;  // stored, NUL-terminated
inline constexpr size_t alias_lookup_limit = 20;                  // longer names are never found
inline constexpr size_t alias_data_record_limit = 511;

inline constexpr const char* alias_hash_name = "aliashsh";
inline constexpr const char* alias_data_name = "aliasdat";
inline constexpr const char* alias_text_name = "aliastxt";

struct AliasSlot {
  std::string name;  // empty: a free slot
  uint32_t offset = 0;
};

using AliasTable = std::array<AliasSlot, alias_slots>;

// The slot a name is placed in first: the sum of its character codes, letters counted as
// lower case, modulo 63. A taken slot moves the name on to the next one.
int alias_home_slot(std::string_view name);

// The slot holding `name` (letters compared without case), or -1.
int find_alias_slot(const AliasTable& table, std::string_view name);

// The 3276 bytes of the hash file, and a table read back from them (false when short).
std::string encode_alias_table(const AliasTable& table);
bool decode_alias_table(std::string_view bytes, AliasTable& table_r);

}  // namespace orv
