#pragma once
// The user's binary alias database as the reader last read it from the home directory (see
// alias_file_format.h), kept from one command to the next and read again when the hash file
// changes. Only the data: reading and lookup are the composer's (reader/compose/aliasdb.h).

#include <ctime>
#include <string>

#include "reader/core/alias_file_format.h"

namespace orv {

struct AliasDatabase {
  bool loaded = false;
  std::time_t modified = 0, changed = 0;  // of the hash file when it was read
  AliasTable table;
  std::string data;  // the whole data file
};

}  // namespace orv
