/*
 * Builds the ordered list of mailcap candidates from the environment, without checking that the
 * files exist.
 */
#include "common/mailcap_files.h"

#include <cstdlib>
#include <string_view>

#include "platform/fs/home_directory.h"
#include "platform/process/package_directory.h"

namespace orv {

namespace {

std::string package_mailcap() {
  const char* orv = std::getenv("ORV");
  // An empty ORV counts as unset.
  std::string dir = orv != nullptr && *orv != '\0' ? orv : platform::installed_package_directory();
  return dir.empty() ? std::string() : dir + "/mailcap";
}

}  // namespace

std::vector<std::string> mailcap_search_list() {
  std::vector<std::string> names;
  // A set MAILCAPS replaces the default list entirely, even when it is empty, which leaves no
  // names at all.
  if (const char* list = std::getenv("MAILCAPS")) {
    std::string_view rest(list);
    while (true) {
      size_t semi = rest.find(';');
      // The last piece has no ";" and is taken whole; "a;;b" gives "a", "" and "b", and the empty
      // one is erased below.
      names.emplace_back(rest.substr(0, semi));
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  } else {
    names = {"mailcap", "c:\\mail\\tarvo\\mailcap"};
    std::string home = platform::home_directory();
    if (!home.empty()) names.push_back(home + "/.mailcap");
    names.push_back(package_mailcap());
    names.push_back("/etc/mailcap");
  }
  std::erase(names, std::string());
  return names;
}

}  // namespace orv
