// The aliases: with the first input byte even, the rest is an alias text file (aliastxt) that
// newalias builds the database from; odd, the rest is a damaged database itself (the hash
// file's 3276 bytes, then the data file). Either way the words of the input are then looked
// up and expanded as the composer expands a typed address list; an expansion stays within its
// limit, and a hash table read back from its bytes writes the same bytes.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reader/compose/aliasdb.h"
#include "reader/compose/newalias.h"
#include "reader/core/alias_file_format.h"
#include "reader/core/exitprog.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_print.h"
#include "tests/fuzz/exit_throwing_front_end.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Up to 20 name-like words of the input.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_.@!", c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
      if (words.size() == 20) break;
    }
  }
  if (!word.empty() && words.size() < 20) words.push_back(word);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv_fuzz::isolate_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::take_held_terminal_output();  // what the input before printed, with no terminal to show it
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  orv::Reader reader;
  orv_fuzz::install_exit_throwing_front_end(reader);
  reader.paths.user_name = "joe";
  reader.paths.home_dir = orv_fuzz::scratch_file("home");
  const std::string home = reader.paths.home_dir;
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const std::string hash = home + "/" + orv::alias_hash_name;
  if (data[0] % 2 == 0) {
    orv_fuzz::write_file(home + "/" + orv::alias_text_name, rest);
    std::string error;
    if (orv::build_alias_database(home, error) != 0) {
      ORV_FUZZ_CHECK(!error.empty(), "newalias failed without saying why");
      ORV_FUZZ_CHECK(!std::filesystem::exists(hash), "a failed newalias left a database");
    } else {
      ORV_FUZZ_CHECK(std::filesystem::file_size(hash) == orv::alias_hash_file_size,
                     "a hash file of the wrong size");
    }
  } else {
    size_t split = std::min(rest.size(), orv::alias_hash_file_size);
    orv_fuzz::write_file(hash, rest.substr(0, split));
    orv_fuzz::write_file(home + "/" + orv::alias_data_name, rest.substr(split));
  }
  if (std::filesystem::exists(hash)) {
    std::string bytes = orv_fuzz::read_file(hash);
    orv::AliasTable table;
    if (orv::decode_alias_table(bytes, table)) {
      orv::AliasTable again;
      ORV_FUZZ_CHECK(orv::decode_alias_table(orv::encode_alias_table(table), again),
                     "a written hash table cannot be read");
      ORV_FUZZ_CHECK(orv::encode_alias_table(again) == orv::encode_alias_table(table),
                     "a hash table reads back otherwise");
    }
  }

  orv::reload_alias_database(reader.aliases);
  try {
    std::vector<std::string> words = words_of(rest);
    std::string typed;
    for (const std::string& w : words) {
      for (bool mailing : {false, true}) {
        std::optional<std::string> found = orv::get_alias_address(reader, w, mailing);
        if (found)
          ORV_FUZZ_CHECK(found->size() <= orv::alias_expansion_limit,
                         "an expansion over its limit");
      }
      typed += w + " ";
    }
    std::string expanded;
    orv::expand_address_list(reader, typed, expanded);
  } catch (const orv_fuzz::ProgramExit&) {
  }
  return 0;
}
