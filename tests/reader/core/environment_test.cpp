/*
 * Checks that settings are found by name in an envp-style array, and that the program's own
 * environment is used when no array is given.
 */
#include "reader/core/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace orv {
namespace {

// The strings end with this call while the tests go on reading the Environment, so it has to keep
// copies.
Environment of(std::vector<std::string> settings) {
  std::vector<char*> envp;
  for (std::string& s : settings) envp.push_back(s.data());
  envp.push_back(nullptr);
  return Environment::of(envp.data());
}

TEST(Environment, ReadsTheSettingsOfAnEnvpArray) {
  Environment env =
      of({"HOME=/home/joe", "EMPTY=", "EQUALS=a=b", "no-equals", "=nameless", "HOME=/second"});
  struct Row {
    const char* name;
    bool set;
    const char* value;
  } rows[] = {
      {"HOME", true, "/home/joe"},  // the first of two, as getenv finds it
      {"EMPTY", true, ""},         {"EQUALS", true, "a=b"},
      {"no-equals", false, ""},    {"", false, ""},
      {"MISSING", false, ""},
  };
  // An empty setting and a missing one both have the value "", so only has tells them apart. A
  // value starts after the first equals sign, which leaves a=b whole.
  for (const Row& r : rows) {
    EXPECT_EQ(env.has(r.name), r.set) << r.name;
    EXPECT_EQ(env.value(r.name), r.value) << r.name;
  }
  EXPECT_EQ(env.value_or("EMPTY", "fallback"), "");  // set but empty stays empty
  EXPECT_EQ(env.value_or("MISSING", "fallback"), "fallback");
}

TEST(Environment, NoArrayIsTheProgramsOwnEnvironment) {
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(Environment::of(nullptr).value("PATH"), path);
}

}  // namespace
}  // namespace orv
