#include "reader/commands/command_table.h"

#include <gtest/gtest.h>

#include <set>

namespace orv {
namespace {

// What the dispatcher takes on trust from each row: a row missing one of these fails only
// when its command is run, or shadows another row's key.
TEST(IndexCommandTable, EveryRowIsComplete) {
  std::set<int> keys;
  for (const IndexCommand& c : index_commands()) {
    SCOPED_TRACE(c.key);
    EXPECT_NE(c.run, nullptr);
    EXPECT_EQ(c.needs == Needs::nothing, c.refusal.empty());
    EXPECT_EQ(c.screen == ScreenNeed::none, c.title.empty());
    EXPECT_TRUE(!c.silent || c.screen == ScreenNeed::announced);
    EXPECT_TRUE(c.second_menu.empty() || !c.menu.empty());
    int last = c.through == 0 ? c.key : c.through;
    for (int key = c.key; key <= last; ++key) {
      EXPECT_TRUE(keys.insert(key).second) << "key " << key << " has two rows";
      EXPECT_EQ(find_index_command(key), &c);
    }
  }
}

TEST(IndexCommandTable, KeysOutsideTheTableAndTheDigitRange) {
  struct Case {
    int key;
    bool found;
  } cases[] = {{'1', true}, {'9', true}, {'0', false}, {'~', false}, {'i', false}, {-1, true}};
  for (const Case& c : cases) EXPECT_EQ(find_index_command(c.key) != nullptr, c.found) << c.key;
}

TEST(PagerCommandTable, EveryRowIsComplete) {
  std::set<int> keys;
  for (const PagerCommand& c : pager_commands()) {
    SCOPED_TRACE(c.key);
    EXPECT_NE(c.run, nullptr);
    EXPECT_TRUE(keys.insert(c.key).second) << "two rows";
    EXPECT_EQ(find_pager_command(c.key), &c);
    EXPECT_TRUE(c.menu != PagerMenu::none || c.title.empty());
    // The index's help for the key must be there to be borrowed.
    if (c.help == same_as_index) {
      ASSERT_NE(find_index_command(c.key), nullptr);
      EXPECT_FALSE(find_index_command(c.key)->help.empty());
    }
  }
}

}  // namespace
}  // namespace orv
