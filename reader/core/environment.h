#pragma once
// The environment the reader was started with, as a value: start-up takes it from the
// program's envp, and a test hands in the variables it wants without touching its own process.

#include <map>
#include <string>
#include <string_view>

namespace orv {

struct Environment {
  std::map<std::string, std::string, std::less<>> variables;

  // The variables of an envp array ("NAME=value" strings ending with a null pointer); a null
  // array gives the program's own environment.
  static Environment of(char** envp);

  bool has(std::string_view name) const;
  // The value of `name`, "" when it is not set.
  std::string value(std::string_view name) const;
  // The value of `name`, or `fallback` when it is not set (set but empty stays empty).
  std::string value_or(std::string_view name, std::string_view fallback) const;
};

}  // namespace orv
