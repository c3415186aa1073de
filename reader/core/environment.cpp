/*
 * Copies the "NAME=value" strings into a map once, so later lookups read the copy and not the
 * process environment.
 */
#include "reader/core/environment.h"

#include <unistd.h>

namespace orv {

Environment Environment::of(char** envp) {
  Environment out;
  if (envp == nullptr) envp = ::environ;
  for (char** entry = envp; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    size_t equals = text.find('=');
    // Entries without '=' or without a name are skipped. The cut is at the first '=', so "A=b=c"
    // gives A the value "b=c".
    if (equals == std::string_view::npos || equals == 0) continue;
    // The first of two settings of one name is the one getenv finds.
    out.variables.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return out;
}

bool Environment::has(std::string_view name) const { return variables.contains(name); }

std::string Environment::value(std::string_view name) const { return value_or(name, ""); }

std::string Environment::value_or(std::string_view name, std::string_view fallback) const {
  auto it = variables.find(name);
  return it != variables.end() ? it->second : std::string(fallback);
}

}  // namespace orv
