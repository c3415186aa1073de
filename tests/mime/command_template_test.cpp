#include "mime/command_template.h"

#include <gtest/gtest.h>

#include "mime/tarvo.h"
#include "tests/mime/mime_test_support.h"

namespace {

TEST(ExpandCommandTest, Table) {
  mime::MailcapDatabase db;
  mime::Tarvo engine(&db);
  engine.header.content_type = "image/gif";
  engine.header.parameters = {{"name", "\"a b.gif\""}, {"charset", "us-ascii"}};
  struct Row {
    const char* templ;
    const char* line;
    int count;
  } rows[] = {
      {"view %s", "view '/t/f'", 1},
      {"view %s %s", "view '/t/f' '/t/f'", 2},
      {"view '%s'", "view '/t/f'", 1},
      {"view \"%s\"", "view \"/t/f\"", 1},
      {"100%% %t", "100% 'image/gif'", 0},
      {"x %{NAME} %{charset}", "x 'a b.gif' 'us-ascii'", 0},
      {"x %{none}", "x ''", 0},
      {"x %{open", "x open", 0},  // copying goes on after the "{"
      {"x %q y", "x  y", 0},
      {"trailing %", "trailing ", 0},
  };
  for (const Row& r : rows) {
    mime::ExpandedCommand c = mime::expand_command(r.templ, "/t\\f", engine);
    EXPECT_EQ(c.line, r.line) << r.templ;
    EXPECT_EQ(c.file_count, r.count) << r.templ;
  }
  EXPECT_EQ(mime::expand_command("x %s", std::nullopt, engine).line, "x ");
}

TEST(ExpandCommandTest, FilterTakesTheRawFileFirst) {
  mime::MailcapDatabase db;
  mime::Tarvo engine(&db);
  mime::ExpandedCommand c = mime::expand_filter_command("f %s %s %s", "raw", "data", engine);
  EXPECT_EQ(c.line, "f 'raw' 'data' 'data'");
  EXPECT_EQ(c.file_count, 2);
}

// What the shell makes of the quoted values, whatever the template puts around them: exactly
// one word, the value itself, and nothing run. An absent parameter is an empty word.
TEST(ExpandCommandTest, ValuesReachTheShellAsOneWord) {
  mime::MailcapDatabase db;
  mime::Tarvo engine(&db);
  const char* values[] = {
      "x; echo HIT", "$(echo HIT)", "`echo HIT`", "it's", "a\\\"b",
      "$HOME",       "a b  --c",    "",           nullptr};  // null: no such parameter
  struct Form {
    const char* templ;
    const char* prefix;  // an escaping backslash before the value keeps one quote character
  } forms[] = {{"printf '[%%s]' %{v}", ""},
               {"printf '[%%s]' '%{v}'", ""},
               {"printf '[%%s]' \"%{v}\"", ""},
               {"printf '[%%s]' \\%{v}", "'"},
               {"printf '[%%s]' \"\\%{v}\"", "\""}};
  for (const Form& f : forms) {
    for (const char* v : values) {
      engine.header.parameters.clear();
      if (v) engine.header.parameters = {{"v", v}};
      std::string line = mime::expand_command(f.templ, std::nullopt, engine).line;
      EXPECT_EQ(mime_test::run_capture(line + " 2>&1"),
                "[" + std::string(f.prefix) + (v ? v : "") + "]")
          << f.templ << " -> " << line;
    }
  }
}

}  // namespace
