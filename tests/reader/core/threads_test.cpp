/*
 * Checks how a folder's messages are joined into threads, and how the threaded index is sorted,
 * drawn, walked and collapsed. Small helpers build mailbox text, the fixture writes it to a folder
 * and opens it with newmbox, which also sorts it, and tree() turns the resulting order and depths
 * into one short string to compare. Message numbers start at 1 while the thread links and the
 * navigation functions count from 0, so the two differ by one throughout. The ThreadIds and
 * ThreadTree tests need no folder: they feed the reference collector and the prefix drawing by
 * hand.
 */
#include "reader/core/threads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "reader/config/options.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/core/sort.h"
#include "reader/core/thread_view.h"
#include "tests/reader/core/folder_fixture.h"

namespace orv {
namespace {

// A message from `name`@x (with a subject of its own unless `subject` is given), sent on day
// `day` of January 2001; `headers` are added as written (References:, In-Reply-To: ...).
std::string message(const std::string& name, int day, const std::string& headers,
                    const std::string& subject = "") {
  // The separator line is the same for every message, so only the Date: header tells their ages
  // apart.
  std::string m = "From joe@x Mon Jan  1 10:00:00 2001\n";
  // The default subject differs from name to name, so the grouping by subject cannot join messages
  // that a test wants kept apart.
  m += "From: " + name + "@x\nSubject: " + (subject.empty() ? "about " + name : subject) + "\n";
  m += "Date: " + std::to_string(day) + " Jan 2001 10:00:00 +0000\n";
  // These must end in a newline, or be empty, since the blank line that closes the header comes
  // right after them.
  m += headers;
  m += "\nbody of " + name + "\n";
  return m;
}
std::string id(const std::string& name) { return "Message-ID: <" + name + "@x>\n"; }
// Turns names into one header line, oldest ancestor first: "a b" gives "References: <a@x> <b@x>".
// Names are parted by exactly one blank; a second blank would add an id without a name.
std::string refs(const std::string& names) {
  std::string out = "References:";
  size_t b = 0;
  while (b < names.size()) {
    size_t e = names.find(' ', b);
    if (e == std::string::npos) e = names.size();
    out += " <" + names.substr(b, e - b) + "@x>";
    b = e + 1;
  }
  return out + "\n";
}

class Threads : public FolderFixture {
 protected:
  // The order has to be set before newmbox, because opening the folder sorts it. Calls that leave
  // out the name write over the same folder file.
  void open_sorted(const std::string& text, int sortby, const std::string& name = "folder") {
    reader.options.sortby = sortby;
    newmbox(reader, write_folder(name, text), false);  // which sorts the index
  }
  // Sorts the open folder again without reading it from disk.
  void resort(int sortby) {
    reader.options.sortby = sortby;
    sort_messages(reader, reader.folder.message_count, false);
  }
  // The index as names, each after dots for its depth in the tree.
  std::string tree() {
    // For example, "a .b ..c d" is a thread in which b answers a and c answers b, followed by d on
    // its own.
    std::string out;
    for (int i = 1; i <= reader.folder.message_count; ++i) {
      if (!out.empty()) out += ' ';
      out += std::string(reader.thread_view.links[size_t(i - 1)].depth, '.');
      out += name_of(i);
    }
    return out;
  }
  std::string name_of(int n) {
    std::string_view from = reader.folder.message(n)->from();
    return std::string(from.substr(0, from.find('@')));
  }
};

struct TreeCase {
  const char* name;
  std::string folder;
  std::string tree;  // oldest thread first; dots give the depth
};

// Threads are ordered by their newest message, oldest first: in "References outweighs In-Reply-To"
// c (day 3) goes under a, so that thread comes after b (day 2), giving "b a .c". In the
// two-message loop a is linked under b first; linking b under a would close the circle, so that
// link is dropped and b stays the root. With duplicate ids the reply goes to the first message
// that has the id.
TEST_F(Threads, TreesFromReferencesInReplyToAndSubjects) {
  const TreeCase cases[] = {
      {"replies under their parents, oldest first",
       message("a", 1, id("a")) + message("d", 4, id("d") + refs("a")) +
           message("b", 2, id("b") + refs("a")) + message("c", 3, id("c") + refs("a b")),
       "a .b ..c .d"},
      {"In-Reply-To when there is no References",
       message("a", 1, id("a")) + message("b", 2, id("b") + "In-Reply-To: <a@x> (joe's mail)\n"),
       "a .b"},
      {"References outweighs In-Reply-To",
       message("a", 1, id("a")) + message("b", 2, id("b")) +
           message("c", 3, id("c") + refs("a") + "In-Reply-To: <b@x>\n"),
       "b a .c"},
      {"a missing parent keeps its replies together",
       message("b", 2, id("b") + refs("gone")) + message("c", 3, id("c") + refs("gone")), "b .c"},
      {"a missing middle links to the grandparent",
       message("a", 1, id("a")) + message("c", 3, id("c") + refs("a gone")), "a .c"},
      {"a parent that comes later in the folder",
       message("b", 2, id("b") + refs("a")) + message("a", 1, id("a")), "a .b"},
      {"broken References without angle brackets fall back to In-Reply-To",
       message("a", 1, id("a")) +
           message("b", 2, id("b") + "References: a@x garbage\n" + "In-Reply-To: <a@x>\n"),
       "a .b"},
      {"an unterminated id is no reference",
       message("a", 1, id("a")) + message("b", 2, id("b") + "References: <a@x\n"), "a b"},
      {"self reference is cut", message("a", 1, id("a") + refs("a")), "a"},
      {"self as an ancestor is cut",
       message("a", 1, id("a")) + message("b", 2, id("b") + refs("b a")), "a .b"},
      {"a two-message loop is cut where it closes",
       message("a", 1, id("a") + refs("b")) + message("b", 2, id("b") + refs("a")), "b .a"},
      {"a loop inside one References chain",
       message("a", 1, id("a")) + message("c", 3, id("c") + refs("a b a")), "a .c"},
      {"duplicate ids both stay",
       message("a", 1, id("a")) + message("b", 2, id("a")) + message("c", 3, id("c") + refs("a")),
       "b a .c"},
      {"subject fall-back without Re: and Fwd:",
       message("a", 1, "", "Lunch") + message("b", 2, "", "Re: lunch") +
           message("c", 3, "", "RE: Re[2]: LUNCH") + message("d", 4, "", "Fwd: Lunch") +
           message("e", 5, "", "Other"),
       "a .b .c .d e"},
      {"a reply without its original is grouped under the earliest",
       message("b", 2, "", "Re: Lunch") + message("c", 3, "", "Re: Lunch"), "b .c"},
      {"messages that are no replies stay apart",
       message("a", 1, "", "Lunch") + message("b", 2, "", "lunch") +
           message("c", 3, "", "Re: Lunch"),
       "b a .c"},
      {"a reply without ids joins a thread that has them",
       message("b", 2, id("b") + refs("gone"), "Re: Lunch") + message("c", 3, "", "Re: Lunch"),
       "b .c"},
      {"mail with references is not grouped by subject",
       message("a", 1, id("a"), "Lunch") + message("b", 2, id("b") + refs("gone"), "Re: Lunch"),
       "a b"},
      {"threads ordered by their newest message",
       message("a", 1, id("a")) + message("b", 2, id("b")) + message("c", 5, id("c") + refs("a")),
       "b a .c"},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    open_sorted(c.folder, SORT_THREADS);
    // tree() reads a link for each message, so the test stops here if the folder has no thread
    // view.
    ASSERT_TRUE(threads_shown(reader));
    EXPECT_EQ(tree(), c.tree);
  }
}

TEST_F(Threads, ReverseOrderPutsTheNewestThreadFirstAndKeepsRepliesInOrder) {
  open_sorted(message("a", 1, id("a")) + message("b", 2, id("b") + refs("a")) +
                  message("c", 3, id("c")) + message("d", 4, id("d") + refs("a b")),
              -SORT_THREADS);
  // The thread of a is as new as d (day 4) and c is from day 3, so a's thread leads in reverse
  // order and comes last in the normal one. Inside the thread, parents still stand before their
  // replies.
  EXPECT_EQ(tree(), "a .b ..d c");
  resort(SORT_THREADS);
  EXPECT_EQ(tree(), "c a .b ..d");
  // Any other order leaves the tree unused.
  resort(SORT_SENT);
  EXPECT_FALSE(threads_shown(reader));
}

// A thousand replies, each to the one before, with References folded over many lines and longer
// than the 511 characters a folder line is read in.
TEST_F(Threads, AThousandMessageThread) {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    std::string h = "Message-ID: <m" + std::to_string(i) + "@x>\n";
    // The first message has no references and becomes the root.
    if (i > 0) {
      h += "References:";
      std::string line;
      // Up to 40 ancestors are listed, the direct parent last: message 100 names m60 to m99.
      for (int j = std::max(0, i - 40); j < i; ++j) line += " <m" + std::to_string(j) + "@x>";
      // Half the references on one long line, the rest on a continuation line.
      h += line.substr(0, line.size() / 2) + "\n\t" + line.substr(line.size() / 2) + "\n";
    }
    // Reverse file order: the thread must not depend on seeing parents first.
    text = message("n" + std::to_string(i), 1, h) + text;
  }
  // All the messages have the same date, so only the references can put them in order.
  open_sorted(text, SORT_THREADS);
  ASSERT_EQ(reader.folder.message_count, 1000);
  for (int i = 0; i < 1000; ++i) {
    // Each message is one level deeper than the one before it. ASSERT stops at the first wrong one
    // rather than reporting up to a thousand.
    ASSERT_EQ(reader.thread_view.links[size_t(i)].depth, uint32_t(i)) << i;
    ASSERT_EQ(name_of(i + 1), "n" + std::to_string(i));
  }
  // The size kept at the root counts the root itself as well as its replies.
  EXPECT_EQ(reader.thread_view.links[0].thread_size, 1000);
  // The deepest line keeps its arrow inside the columns it is given.
  EXPECT_EQ(tree_prefix(reader.thread_view.links, 999, false, 17), std::string(14, ' ') + "`->");
}

// A header arrives in pieces, and an id may be cut anywhere between them; blanks at a fold inside
// an id are dropped, so " <long-" and "\t id@x>" give long-id@x. Only the newest ids are kept, the
// older of them first.
TEST(ThreadIds, CollectorKeepsTheLastIdsThroughFoldsAndParts) {
  struct Row {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> ids;  // expected, oldest first
  };
  const Row rows[] = {
      {"one id", {" <a@x>"}, {"a@x"}},
      {"last two of five", {"<1@x> <2@x> <3@x>", "\t<4@x> <5@x>"}, {"4@x", "5@x"}},
      {"an id split by a fold", {" <long-", "\t id@x>"}, {"long-id@x"}},
      {"an id split by a line part", {"<ab", "c@x>"}, {"abc@x"}},
      {"empty brackets and stray text", {"<> junk > <a@x>"}, {"a@x"}},
      {"nothing", {"no ids at all"}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ReferenceCollector c;
    for (const std::string& p : r.pieces) c.feed(p);
    // Slots without an id stay 0, so a row with fewer ids than the collector keeps expects zeros
    // after them.
    std::array<uint64_t, kept_references> want{};
    for (size_t i = 0; i < r.ids.size(); ++i) want[i] = message_id_hash("<" + r.ids[i] + ">");
    EXPECT_EQ(c.ids(), want);
    EXPECT_EQ(c.any(), !r.ids.empty());
  }
  // A hash of 0 stands for "no id", which is also what an empty slot of the collector holds; text
  // in brackets without an @ does not count as an id.
  EXPECT_EQ(message_id_hash("<no.id>"), 0u);
  EXPECT_EQ(message_id_hash(""), 0u);
  // Blanks before the id and a comment after it do not change the hash, but upper and lower case
  // do.
  EXPECT_EQ(message_id_hash(" <a@x> (comment)"), message_id_hash("<a@x>"));
  EXPECT_NE(message_id_hash("<a@x>"), message_id_hash("<A@x>"));
}

TEST(ThreadTree, PrefixesDrawRailsAndArrows) {
  // r
  // |-> a
  // | `-> b
  // `-> c
  //     `-> d
  std::vector<ThreadLink> links(5);
  // The first value is the index of the parent, the fourth is the depth, and the last says whether
  // this is its parent's last reply. Entry 1 is not the last, so its reply, entry 2, gets a rail
  // in front of its arrow; entry 3 is the last, so entry 4 gets blanks there.
  links[1] = {0, 0, 1, 1, false};
  links[2] = {1, 0, 1, 2, true};
  links[3] = {0, 0, 1, 1, true};
  links[4] = {3, 0, 1, 2, true};
  const char* ascii[] = {"", "|->", "| `->", "`->", "  `->"};
  const char* utf8[] = {"", "├─>", "│ └─>", "└─>", "  └─>"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tree_prefix(links, i, false, 40), ascii[i]) << i;
    // The width counts columns, not bytes: the line-drawing characters take several bytes each but
    // one column.
    EXPECT_EQ(tree_prefix(links, i, true, 40), utf8[i]) << i;
  }
  EXPECT_EQ(tree_prefix(links, 2, false, 3), "`->");  // no room for the rail
  // An index past the end of the links gives an empty prefix.
  EXPECT_EQ(tree_prefix(links, 7, false, 40), "");
}

TEST_F(Threads, CollapseNavigationAndWholeThreads) {
  open_sorted(message("a", 1, id("a")) + message("b", 2, id("b") + refs("a")) +
                  message("c", 3, id("c") + refs("a b")) + message("d", 4, id("d")) +
                  message("e", 5, id("e")),
              SORT_THREADS);
  ASSERT_EQ(tree(), "a .b ..c d e");
  // These functions take and return positions from 0: a, b and c are 0 to 2, d is 3 and e is 4.
  // The answer is -1 where there is no such thread or parent, and thread_end gives the position
  // just past the thread, 3 for any of its messages.
  EXPECT_EQ(next_thread(reader, 1), 3);
  EXPECT_EQ(next_thread(reader, 4), -1);
  EXPECT_EQ(previous_thread(reader, 4), 3);
  EXPECT_EQ(previous_thread(reader, 2), -1);
  EXPECT_EQ(thread_parent(reader, 2), 1);
  EXPECT_EQ(thread_parent(reader, 0), -1);
  EXPECT_EQ(thread_root(reader, 2), 0);
  EXPECT_EQ(thread_end(reader, 1), 3);

  // Called on the reply c, this folds the whole thread up to its root: a stays visible and stands
  // for b and c, hence the "[+2] ". The return value tells whether the thread is collapsed
  // afterwards, so opening it again gives false.
  EXPECT_TRUE(toggle_thread(reader, 2));
  EXPECT_TRUE(hidden_in_thread(reader, 1));
  EXPECT_FALSE(hidden_in_thread(reader, 0));
  EXPECT_EQ(hidden_replies(reader, 0), 2);
  EXPECT_EQ(thread_decoration(reader, 0, 17), "[+2] ");
  EXPECT_FALSE(toggle_thread(reader, 3));  // one message: nothing to collapse
  EXPECT_FALSE(toggle_thread(reader, 0));
  EXPECT_FALSE(any_thread_collapsed(reader));
  set_all_threads(reader, true);
  EXPECT_TRUE(thread_collapsed(reader, 0));
  // Collapsing all the threads leaves out those with a single message, such as d.
  EXPECT_FALSE(thread_collapsed(reader, 3));
  set_all_threads(reader, false);
  EXPECT_FALSE(any_thread_collapsed(reader));

  // A collapsed thread stays collapsed when new mail is read in and the index sorted again,
  // and across another order (the folder is put in mailbox order to be written back).
  toggle_thread(reader, 0);
  std::string folder = reader.folder.folder_name;
  {
    // The stream lives in a block of its own so that it is closed, and its text written to the
    // file, before newmbox reads the folder again.
    std::ofstream more(folder, std::ios::app);
    more << message("f", 6, id("f") + refs("a"));
  }
  newmbox(reader, folder, true);  // sorts the index again, by threads
  // The new message f (day 6) makes a's thread the newest, so its root moves from position 0 to 2.
  // The collapsed state moves with the thread instead of staying at the old position, and f is
  // hidden along with b and c, which makes 3.
  ASSERT_EQ(tree(), "d e a .b ..c .f");
  EXPECT_TRUE(thread_collapsed(reader, 2));
  EXPECT_EQ(hidden_replies(reader, 2), 3);
  resort(SORT_MAILBOX);
  EXPECT_FALSE(threads_shown(reader));
  resort(SORT_THREADS);
  EXPECT_TRUE(thread_collapsed(reader, 2));
  // Another folder starts with every thread open.
  open_sorted(message("a", 1, id("a")) + message("b", 2, id("b") + refs("a")), SORT_THREADS,
              "other");
  EXPECT_FALSE(any_thread_collapsed(reader));
}

}  // namespace
}  // namespace orv
