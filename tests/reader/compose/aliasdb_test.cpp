/*
 * Builds alias databases from text with the builder and reads them back through the lookup
 * functions, covering plain aliases, groups, loops, limits and damaged files. The text file and
 * the two database files live in a scratch home directory, while the reader holds its own copy of
 * the table, so a test that replaces the files by hand reloads it before looking anything up.
 * Failures show up as a missing value, as the reader's error text or as output on the port,
 * depending on where they are found.
 */
#include "reader/compose/aliasdb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "reader/compose/newalias.h"
#include "reader/core/alias_file_format.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "tests/reader/recording_port.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

class AliasDb : public ::testing::Test {
 protected:
  Reader reader;

  void SetUp() override {
    reader.paths = ReaderPaths{};
    reader.paths.home_dir = home.path();
    reload_alias_database(reader.aliases);
    reader.screen.clear_error();
  }
  void TearDown() override { reload_alias_database(reader.aliases); }

  // Writes aliastxt and builds the database from it with newalias's builder.
  void build(const std::string& aliastxt) {
    // A failed assertion leaves just this function, not the test that called it, so the lookups
    // after it would still run.
    orv_test::write_file(home.file("aliastxt"), aliastxt);
    std::string error;
    ASSERT_EQ(build_alias_database(home.path(), error), 0) << error;
  }
  // Asks for the full expansion. The marker keeps "not found" apart from an alias that expands to
  // an empty string.
  std::string expand(std::string_view name) {
    return get_alias_address(reader, name, true).value_or("<none>");
  }

  orv_test::ScratchDir home;
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
};

TEST_F(AliasDb, LookupsFromATable) {
  // "ab" and "ba" share a character sum; so do "team" and "meat".
  build(
      "ab = First = first@x.example\n"
      "ba = Second = second@x.example\n"
      "team = Team = team@x.example\n"
      "meat = = meat@x.example\n"
      "twentycharactersname = Twenty = twenty@x.example\n"
      "twentyonecharactersnm = TwentyOne = twentyone@x.example\n"
      "joe = Joe Bloggs = joe\n"
      "staff = anne, host!bob, staff2\n"
      "staff2 = carl@x.example, dora\n"
      "dora = Dora = dora@y.example\n"
      "ping = pong\n"
      "pong = ping\n"
      "mike, michael = Mike = mike@x.example\n"
      "# a comment line\n"
      "\n"
      "long = Long\n"
      "  Name = long@x.example\n");
  struct Row {
    const char* name;
    const char* expansion;
  } rows[] = {
      {"ab", "first@x.example (First)"},
      {"ba", "second@x.example (Second)"},  // probes past "ab"
      {"Team", "team@x.example (Team)"},
      {"MEAT", "meat@x.example"},
      {"twentycharactersname", "twenty@x.example (Twenty)"},
      {"twentyonecharactersnm", "<none>"},  // over 20 characters: never found
      {"joe", "joe (Joe Bloggs)"},          // names a real user of its own name: no loop
      {"staff", "anne, host!bob, carl@x.example, dora@y.example (Dora)"},
      {"michael", "mike@x.example (Mike)"},
      {"mike (a comment)", "mike@x.example (Mike)"},
      {"long", "long@x.example (Long Name)"},
      {"nobody", "<none>"},
      {"", "<none>"},
  };
  for (const Row& row : rows) EXPECT_EQ(expand(row.name), row.expansion) << row.name;
  // Without expansion the stored record is returned: a leading "!" marks a group, and the members
  // follow with bare commas and staff2 left as it is.
  EXPECT_EQ(get_alias_address(reader, "staff", false).value_or(""), "!anne,host!bob,staff2");

  // Two aliases naming each other: cut after 12 levels, the word comes back as typed.
  reader.screen.clear_error();
  EXPECT_EQ(expand("ping"), "ping");
  EXPECT_EQ(reader.screen.error_text, "Error expanding \"ping\" - probable alias definition loop.");
}

TEST_F(AliasDb, ExpandingTypedLists) {
  build("staff = anne@x.example, bob@x.example\n");
  std::string out;
  // The result tells whether a word was replaced by its alias. Neither word is an alias here, so
  // it is false, though the list is still rewritten with commas; the name in brackets stays with
  // its address.
  EXPECT_FALSE(expand_address_list(reader, "joe (Joe Bloggs) host!fred", out));
  EXPECT_EQ(out, "joe (Joe Bloggs), host!fred");
  EXPECT_TRUE(expand_address_list(reader, "staff carl@y.example  dora", out));
  EXPECT_EQ(out, "anne@x.example, bob@x.example, carl@y.example, dora");
  // A blank list also clears what the call before left in the output string.
  EXPECT_FALSE(expand_address_list(reader, "   ", out));
  EXPECT_EQ(out, "");
  // A loop leaves the word as typed.
  build("ping = pong\npong = ping\n");
  expand_address_list(reader, "ping", out);
  EXPECT_EQ(out, "ping");
}

TEST_F(AliasDb, AnExpansionOverTheLimitFailsWhole) {
  std::string text = "big = ";
  std::string members;
  // Each member expands to 60 letters plus the 10 of "@x.example", so 40 members come to 2800
  // characters before the separators are counted.
  for (int i = 0; i < 40; ++i) {
    std::string name = "m" + std::to_string(i);
    text += (i ? ", " : "") + name;
    members += name + " = " + std::string(60, 'a' + char(i % 26)) + "@x.example\n";
  }
  build(text + "\n" + members);
  // The result is no value at all, not a list cut short, which could silently drop recipients.
  EXPECT_EQ(expand("big"), "<none>");
  EXPECT_EQ(reader.screen.error_text, "Alias expansion is too long.");
  std::string out;
  expand_address_list(reader, "big", out);
  EXPECT_EQ(out, "big");
}

TEST_F(AliasDb, AFullTableHoldsSixtyThreeAndAnAbsentNameIsNotFound) {
  std::string text;
  // Fills every slot. A search for an absent name then meets no empty slot to stop at, and has to
  // end once it has tried them all.
  for (int i = 0; i < alias_slots; ++i)
    text += "n" + std::to_string(i) + " = x" + std::to_string(i) + "@x.example\n";
  build(text);
  EXPECT_EQ(expand("n0"), "x0@x.example");
  EXPECT_EQ(expand("n62"), "x62@x.example");
  EXPECT_EQ(expand("absent"), "<none>");
}

TEST_F(AliasDb, AShortHashFileReadsAsNoDatabase) {
  build("joe = Joe = joe@x.example\n");
  // The full table is 3276 bytes, which is 63 slots of 52 bytes each; a file of 1000 bytes must be
  // refused as a whole, not read as far as it goes.
  std::filesystem::resize_file(home.file("aliashsh"), 1000);
  reload_alias_database(reader.aliases);
  EXPECT_EQ(expand("joe"), "<none>");
  EXPECT_NE(port.output.find("Failed to read hash table, wanted 3276, got 1000"),
            std::string::npos);
}

TEST_F(AliasDb, ARebuiltDatabaseIsReadAgain) {
  build("joe = Joe = joe@old.example\n");
  EXPECT_EQ(expand("joe"), "joe@old.example (Joe)");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a new modification time
  // No reload is called after this build: the lookup itself has to notice that the file has
  // changed.
  build("joe = Joe = joe@new.example\n");
  EXPECT_EQ(expand("joe"), "joe@new.example (Joe)");
}

// A group record without members, as newalias wrote "team = ," before it refused that line: the
// name is no alias, and a list naming it keeps the name as typed.
TEST_F(AliasDb, AGroupWithoutMembersIsNoAlias) {
  for (const char* record : {"!", "!,", "!, ,\t"}) {
    // The table is put together by hand, because the builder refuses a group without members. The
    // first record takes 14 bytes with its line end, so the group record starts at offset 14. Both
    // names go straight into their home slots, which works as long as those differ; otherwise the
    // second would overwrite the first.
    AliasTable table;
    std::string data = "joe@x.example\n" + std::string(record) + "\n";
    table[size_t(alias_home_slot("joe"))] = AliasSlot{"joe", 0};
    table[size_t(alias_home_slot("team"))] = AliasSlot{"team", uint32_t(data.find('!'))};
    orv_test::write_file(home.file("aliashsh"), encode_alias_table(table));
    orv_test::write_file(home.file("aliasdat"), data);
    reload_alias_database(reader.aliases);
    EXPECT_EQ(expand("team"), "<none>") << record;
    EXPECT_EQ(get_alias_address(reader, "team", false).value_or("<none>"),
              record);  // as the menu shows it
    std::string out;
    // True because "joe" was replaced, even though "team" was kept as typed.
    EXPECT_TRUE(expand_address_list(reader, "team joe", out)) << record;
    EXPECT_EQ(out, "team, joe@x.example") << record;
  }
}

TEST_F(AliasDb, BadTextFilesAreRefusedNamingTheLineAndTheOldDatabaseStays) {
  build("keep = Kept = kept@x.example\n");
  // Copies of both database files are kept, so that each refused build can be compared with them
  // byte for byte.
  const std::string hash = orv_test::read_file(home.file("aliashsh"));
  const std::string data = orv_test::read_file(home.file("aliasdat"));
  std::string sixty_four;
  for (int i = 0; i <= alias_slots; ++i) sixty_four += "n" + std::to_string(i) + " = a@x.example\n";
  struct Row {
    std::string text;
    std::string error;  // after the file name
  } rows[] = {
      {"ok = a@x.example\nno equals sign here\n",
       ":2: no '=' between the alias names and the address"},
      {std::string(48, 'n') + " = a@x.example\n",
       ":1: alias name longer than 47 bytes: " + std::string(48, 'n')},
      {"bob smith = a@x.example\n",
       ":1: bad alias name \"bob smith\" (letters, digits, '-', '_' and '.' only)"},
      {"bob = Bob =\n", ":1: no address for bob"},
      {"bob = a@x.example\n\nBOB = b@x.example\n", ":3: alias BOB is already defined on line 1"},
      {sixty_four, ":64: more than 63 alias names; the database holds 63"},
      {"team = ,\n", ":1: no members in the group team"},
      {"ok = a@x.example\nteam, crew = Team = , ,\t,\n", ":2: no members in the group team"},
      {"team = ,\n  ,\n", ":1: no members in the group team"},
  };
  for (const Row& row : rows) {
    orv_test::write_file(home.file("aliastxt"), row.text);
    std::string error;
    EXPECT_EQ(build_alias_database(home.path(), error), 1) << row.text;
    // A definition continued on a second line is reported by the line it starts on, as in the last
    // row.
    EXPECT_EQ(error, home.file("aliastxt") + row.error);
    EXPECT_EQ(orv_test::read_file(home.file("aliashsh")), hash);
    EXPECT_EQ(orv_test::read_file(home.file("aliasdat")), data);
  }
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(home.path())) {
    (void)e;
    ++files;
  }
  // The three are the text file and the two database files, aliashsh and aliasdat.
  EXPECT_EQ(files, 3);  // no working file left behind
}

}  // namespace
}  // namespace orv
