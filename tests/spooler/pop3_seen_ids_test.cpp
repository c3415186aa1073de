#include "spooler/pop3_seen_ids.h"

#include <gtest/gtest.h>

#include "platform/process/boot_id.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

const std::string me = "pop3://me@pop:110";

// What a file left by earlier runs (some killed, some cut by a crash of the system) says is
// stored for the account.
TEST(Pop3SeenIds, RecordsLeftByKilledAndCrashedRuns) {
  const std::string now = "#boot " + platform::boot_id() + "\n";
  const std::string before_crash = "#boot 00000000-another-boot\n";
  struct {
    const char* name;
    std::string file;
    std::set<std::string> stored;
  } rows[] = {
      {"compact", me + "\ta\n" + me + "\tb\n", {"a", "b"}},
      {"appended in this boot, then killed", me + "\ta\n" + now + me + "\tb\n", {"a", "b"}},
      // The system went down before these reached the disk with their messages, perhaps.
      {"appended before a crash, never synced", me + "\ta\n" + before_crash + me + "\tb\n", {"a"}},
      {"synced before the crash", before_crash + me + "\tb\n#synced\n" + me + "\tc\n", {"b"}},
      {"a later boot's records count again",
       before_crash + me + "\tb\n" + now + me + "\tc\n",
       {"c"}},
      // Forgetting is never held back: at worst a message is fetched twice.
      {"forgotten at QUIT", me + "\ta\n" + me + "\tb\n" + now + "-" + me + "\ta\n", {"b"}},
      {"forgotten before the crash", me + "\ta\n" + before_crash + "-" + me + "\ta\n", {}},
      {"other accounts and junk",
       "pop3://me@pop:2110\tx\nno tab\n\tnoaccount\n" + me + "\ty\n",
       {"y"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    orv_test::ScratchDir dir;
    orv_test::write_file(dir.file("ids"), r.file);
    Pop3SeenIds seen;
    seen.load(dir.file("ids"), me);
    for (const char* id : {"a", "b", "c", "x", "y"})
      EXPECT_EQ(seen.contains(id), r.stored.count(id) != 0) << id;
  }
}

// Each record reaches the file the moment it is made, before any save.
TEST(Pop3SeenIds, RecordAndForgetAreInTheFileAtOnce) {
  orv_test::ScratchDir dir;
  const std::string path = dir.file("ids");
  orv_test::write_file(path, me + "\told\n");
  Pop3SeenIds seen;
  seen.load(path, me);
  ASSERT_TRUE(seen.record("new", 1000));
  ASSERT_TRUE(seen.forget({"old"}));
  const std::string expected = me + "\told\n#boot " + platform::boot_id() + "\n" + me +
                               "\tnew\t1000\n-" + me + "\told\n#synced\n";
  EXPECT_EQ(orv_test::read_file(path), expected);
  Pop3SeenIds again;
  again.load(path, me);
  EXPECT_TRUE(again.contains("new"));
  EXPECT_FALSE(again.contains("old"));
  EXPECT_EQ(again.stored_at("new"), 1000);
  ASSERT_TRUE(seen.save(nullptr, 2000));
  EXPECT_EQ(orv_test::read_file(path), me + "\tnew\t1000\n");
}

// The day a message was stored, for keep mode's "delete after N days": read back from its
// record; an id of an older version without one starts its days at the next save.
TEST(Pop3SeenIds, StoredTimesAreKeptAndOldIdsGetTheirsAtTheNextSave) {
  orv_test::ScratchDir dir;
  const std::string path = dir.file("ids");
  orv_test::write_file(path,
                       me + "\told\n" + me + "\tdated\t1700000000\n" + me + "\tbad time\tsoon\n");
  Pop3SeenIds seen;
  seen.load(path, me);
  EXPECT_EQ(seen.stored_at("old"), 0);
  EXPECT_EQ(seen.stored_at("dated"), 1700000000);
  EXPECT_TRUE(seen.contains("bad time"));
  EXPECT_EQ(seen.stored_at("bad time"), 0);
  ASSERT_TRUE(seen.save(nullptr, 1800000000));
  Pop3SeenIds again;
  again.load(path, me);
  EXPECT_EQ(again.stored_at("old"), 1800000000);
  EXPECT_EQ(again.stored_at("dated"), 1700000000);
}

}  // namespace

}  // namespace orv
