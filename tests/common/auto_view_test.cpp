#include "common/auto_view.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(AutoView, FirstCopiousOutputEntryForTheType) {
  struct Row {
    const char* mailcap;
    const char* type;
    const char* expected;  // null: none
  } rows[] = {
      // An interactive entry first is for the MIME viewer; the copiousoutput one is ours.
      {"text/html; w3m %s; needsterminal\ntext/html; w3m -dump %s; copiousoutput\n", "text/html",
       "w3m -dump %s"},
      {"text/*; cat %s; copiousoutput\ntext/html; w3m -dump %s; copiousoutput\n", "text/html",
       "cat %s"},
      {"text/html; w3m %s\n", "text/html", nullptr},
      {"image/*; see %s; copiousoutput\n", "text/html", nullptr},
      // Continuation lines join; a comment line is no entry; flags are case-blind.
      {"# viewers\ntext/html; w3m -dump \\\n  %s; \\\n COPIOUSOUTPUT\n", "text/html",
       "w3m -dump   %s"},
      // An escaped ";" stays in the command, an escaped "%" is a literal one.
      {"text/html; if true\\; then w3m -dump %s\\; fi; copiousoutput\n", "text/html",
       "if true; then w3m -dump %s; fi"},
      {"text/html; printf 100\\%; copiousoutput\n", "text/html", "printf 100%%"},
      // "text" alone is no wildcard; patterns are not folded.
      {"text; cat %s; copiousoutput\nTEXT/HTML; cat %s; copiousoutput\n", "text/html", nullptr},
      {"text/html; w3m -dump %s; copiousoutput=yes\r\n", "text/html", "w3m -dump %s"},
  };
  for (const Row& r : rows) {
    std::optional<std::string> got = auto_view_command_in(r.mailcap, r.type);
    if (r.expected == nullptr)
      EXPECT_FALSE(got) << r.mailcap << " gave " << got.value_or("");
    else
      EXPECT_EQ(got.value_or("<none>"), r.expected) << r.mailcap;
  }
}

TEST(AutoView, AFileOfCommentsStillEndsTheSearch) {
  EXPECT_TRUE(mailcap_has_entries("# only a comment\n"));
  EXPECT_FALSE(mailcap_has_entries("\n\n   \n"));
  EXPECT_FALSE(mailcap_has_entries("no separator here\n"));
}

}  // namespace
}  // namespace orv
