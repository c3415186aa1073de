/*
 * Covers the naming rules of the spool directory: building file names from a sequence number,
 * reading the number back from a path, choosing the next number, and telling control files from
 * others. It also checks how the directory itself is chosen from the environment. The functions
 * tested work on strings and numbers, so no spool directory is needed.
 */
#include "common/spool_names.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orv {

namespace {

TEST(SpoolNames, FileNamesPerSide) {
  // The number is padded to seven characters and a minus sign counts as one of them, so -32768
  // becomes "-032768".
  EXPECT_EQ(spool_control_name("/q", 12), "/q/c0000012");
  EXPECT_EQ(spool_data_name("/q", 12), "/q/d0000012");
  EXPECT_EQ(spool_data_name("/q", -32768), "/q/d-032768");
  EXPECT_EQ(spool_sequence_name("/q"), "/q//sequence");
}

// After 32767 the count goes on at -32768 and climbs through -1 back to 0.
TEST(SpoolNames, SequenceWrapsAsSixteenBits) {
  struct {
    int16_t n, next;
  } rows[] = {{0, 1}, {41, 42}, {32767, -32768}, {-32768, -32767}, {-1, 0}};
  for (const auto& r : rows) EXPECT_EQ(spool_next_sequence(r.n), r.next) << r.n;
}

TEST(SpoolNames, SequenceFromPath) {
  struct {
    const char* path;
    int16_t n;
  } rows[] = {
      {"/home/c/spool/C0000012", 12},
      {"c:\\orv\\spool\\c0000007", 7},
      {"/q/C-032768", -32768},
      {"/q/C0032767", 32767},
  };
  for (const auto& r : rows) EXPECT_EQ(spool_sequence_from_path(r.path), r.n) << r.path;
}

// A control name is a C in either case followed by a number and nothing else. "C-" has no digits,
// and a .tmp ending rules a name out even when the rest fits.
TEST(SpoolNames, ControlNamesAScanTakes) {
  struct {
    const char* name;
    bool control;
  } rows[] = {
      {"C0000012", true},
      {"c0000012", true},
      {"C-032768", true},
      {"D0000012", false},
      {"C", false},
      {"C-", false},
      {"CVS", false},
      {"C0000012.tmp", false},
      {"w0000012.tmp", false},
      {"sequence", false},
  };
  for (const auto& r : rows) EXPECT_EQ(spool_is_control_name(r.name), r.control) << r.name;
}

// SPOOL wins over ORV, and the caller's default is used when neither is set. A slash or backslash
// at the end of ORV is dropped before "\spool" is added, so "c:\orv\" and "c:\orv" give the same
// directory.
TEST(SpoolNames, DirectoryFromEnvironment) {
  struct {
    const char* spool;
    const char* orv;
    const char* expected;
  } rows[] = {
      {"d:\\q", "c:\\orv\\", "d:\\q"},           {nullptr, "c:\\orv\\", "c:\\orv\\spool"},
      {nullptr, "/opt/orv/", "/opt/orv\\spool"}, {nullptr, "c:\\orv", "c:\\orv\\spool"},
      {nullptr, nullptr, "home\\spool"},
  };
  for (const auto& r : rows) {
    // A null entry must really unset the variable, or the value of an earlier row would still
    // apply.
    if (r.spool)
      setenv("SPOOL", r.spool, 1);
    else
      unsetenv("SPOOL");
    if (r.orv)
      setenv("ORV", r.orv, 1);
    else
      unsetenv("ORV");
    EXPECT_EQ(spool_directory_from_environment("home\\spool"), r.expected)
        << (r.spool ? r.spool : "-") << " " << (r.orv ? r.orv : "-");
  }
  unsetenv("SPOOL");
  unsetenv("ORV");
}

}  // namespace

}  // namespace orv
