#include "reader/ops/text_search.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

// A folder large enough to be searched in parts on several threads, with the words to find
// in plain text, in a quoted-printable body and in an encoded subject, where only the first
// message of each kind lets its raw bytes show the word.
std::string numbered_folder(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    out += "From someone Mon Jan  4 10:00:00 1993\nFrom: n" + std::to_string(i) + "@x\n";
    if (i == 2500) {
      out += "Subject: =?utf-8?q?gam=6Da_ray?=\n\nmessage 2500\n";
    } else if (i == 4700) {
      out +=
          "Subject: qp\nContent-Type: text/plain; charset=utf-8\n"
          "Content-Transfer-Encoding: quoted-printable\n\nsoft al=\nph=61 here\n";
    } else {
      out += "Subject: number " + std::to_string(i) + "\n\nmessage " + std::to_string(i) +
             (i == 300 ? " with Alpha inside\n" : "\n");
    }
  }
  return out;
}

TEST_F(OpsFixture, WholeTextSearchInPartsGivesTheAnswerOfAMessageByMessageSearch) {
  open_folder("numbered", numbered_folder(5000));
  ASSERT_EQ(reader.folder.message_count, 5000);
  struct Row {
    const char* pattern;
    int first;
    int found;
  } rows[] = {
      {"alpha", 1, 300},         {"alpha", 300, 300},    {"alpha", 301, 4700},
      {"alpha", 4701, 300},      {"gamma ray", 1, 2500}, {"GAMMA", 2501, 2500},
      {"message 4999", 1, 4999}, {"nowhere", 17, 0},
  };
  for (int threads : {1, 4}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.pattern) + " from " + std::to_string(r.first) + ", " +
                   std::to_string(threads) + " threads");
      TextSearchOutcome got =
          find_in_text(reader.folder, CaseBlindMatcher(r.pattern), r.first, threads);
      EXPECT_EQ(got.found, r.found);
      EXPECT_EQ(got.failed, 0);
    }
  }
}

}  // namespace
}  // namespace orv
