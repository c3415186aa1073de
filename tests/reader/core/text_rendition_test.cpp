/*
 * Checks the two steps that turn an HTML or multipart message into readable text. The table test
 * passes a content type and body lines to text_part_of, which picks the part to show, and decodes
 * the picked part with decoded_lines. The RenderHtml tests pass HTML lines to render_html, which
 * runs an external command on them, and check its output, its error text and that its working
 * directory is empty afterwards. These commands go through a real shell, so the tests need printf,
 * tr and the like.
 */
#include "reader/core/text_rendition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace orv {
namespace {

// A final newline does not add an empty line, while blank lines in the middle are kept: "a\n\nb\n"
// gives "a", "" and "b". The break is needed when no newline is left, because npos + 1 wraps to 0
// and the loop would never end.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    out.emplace_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// Each line gets its own end mark, so blank lines stay visible in a comparison: "a" followed by an
// empty line gives "a||".
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "|";
  return out;
}

// In an alternative, a plain half with text in it wins wherever it stands, and a blank one gives
// way to the HTML. Decoded text is always compared as UTF-8: in the quoted-printable row =E9
// becomes é, and the "=" at the line end joins "cr" and "ème" into one word.
TEST(TextRendition, WhichPartShowsAsText) {
  using Kind = TextPart::Kind;
  struct Row {
    const char* name;
    const char* content_type;
    const char* body;
    Kind kind;
    const char* decoded;  // the part's text, lines ended by "|"
  } rows[] = {
      {"html message", "text/html; charset=utf-8", "<p>hi</p>\n", Kind::html, "<p>hi</p>|"},
      {"plain half wins", "multipart/alternative; boundary=b",
       "--b\nContent-Type: text/plain\n\nplain\n--b\nContent-Type: text/html\n\n<p>x</p>\n--b--\n",
       Kind::plain, "plain|"},
      {"plain half after the html", "multipart/alternative; boundary=\"b\"",
       "--b\nContent-Type: text/html\n\n<p>x</p>\n--b\n\nplain, no type\n--b--\n", Kind::plain,
       "plain, no type|"},
      {"blank plain half", "multipart/alternative; boundary=b",
       "--b\nContent-Type: text/plain\n\n  \n\n--b\nContent-Type: text/html\n\n<b>x</b>\n--b--\n",
       Kind::html, "<b>x</b>|"},
      {"no plain half, html inside related", "multipart/alternative; boundary=o",
       "preamble\n--o\nContent-Type: multipart/related; boundary=i\n\n--i\n"
       "Content-Type: text/html\n\n<i>r</i>\n--i\nContent-Type: image/png\n\nPNG\n--i--\n--o--\n",
       Kind::html, "<i>r</i>|"},
      {"quoted-printable latin-1 plain half", "multipart/alternative; boundary=b",
       "--b\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: "
       "quoted-printable\n\ncaf=E9 cr=\n=E8me\n--b--\n",
       Kind::plain, "café crème|"},
      {"base64 html", "text/html; charset=\"ISO-8859-1\"", "PGI+Q2Fm6TwvYj4K\n", Kind::html,
       "<b>Café</b>|"},
      {"alternative of neither", "multipart/alternative; boundary=b",
       "--b\nContent-Type: image/png\n\nPNG\n--b--\n", Kind::none, ""},
      {"no boundary", "multipart/alternative", "--b\n\nplain\n--b--\n", Kind::none, ""},
      {"mixed goes to the viewer", "multipart/mixed; boundary=b", "--b\n\nplain\n--b--\n",
       Kind::none, ""},
      {"plain text is not ours", "text/plain", "x\n", Kind::none, ""},
  };
  for (const Row& r : rows) {
    std::vector<std::string> body = lines_of(r.body);
    // The encoding hangs on the row's name, so renaming that row would hand its body over without
    // one.
    const std::string encoding = std::string_view(r.name) == "base64 html" ? "base64" : "";
    TextPart part = text_part_of(r.content_type, encoding, body);
    EXPECT_EQ(part.kind, r.kind) << r.name;
    if (part.kind == Kind::none) continue;
    // Empty lines at the end are dropped before the comparison, so the result does not depend on
    // whether the line break before a boundary counts as text.
    std::vector<std::string> decoded = decoded_lines(part);
    while (!decoded.empty() && decoded.back().empty()) decoded.pop_back();
    EXPECT_EQ(joined(decoded), r.decoded) << r.name;
  }
}

class RenderHtml : public ::testing::Test {
 protected:
  // The directory carries the test's name, so the tests of this fixture do not share one, and
  // left_nothing can take any entry in it as something render_html left behind.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("orv-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  bool left_nothing() const { return std::filesystem::is_empty(dir_); }
  std::filesystem::path dir_;
};

// The shell's printf uses its format again for each argument, so it prints "UTF-8|97|" with no
// newline, and the first line from tr follows on the same line. The width 97 reaches the command
// as COLUMNS.
TEST_F(RenderHtml, TheCommandGetsTheFileAndItsOutputIsTheText) {
  std::string error;
  // %s is quoted for the shell; %{charset} is UTF-8 (the HTML is handed over converted).
  auto text = render_html("printf '%%s|' %{charset} \"$COLUMNS\"; tr a-z A-Z < %s",
                          "text/html; charset=latin1", {"<p>hello</p>", "line two"}, dir_.string(),
                          97, error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ(joined(*text), "UTF-8|97|<P>HELLO</P>|LINE TWO|");
  EXPECT_TRUE(left_nothing());
}

// Exit status 3 makes the call fail although "partial" was printed, and the error carries both the
// status and what went to stderr. A command that succeeds but prints nothing counts as a failure
// too.
TEST_F(RenderHtml, AFailingCommandSaysWhy) {
  struct Row {
    const char* command;
    const char* error_part;
  } rows[] = {
      {"no-such-renderer-here %s", "not found"},
      {"echo partial; echo broken >&2; exit 3", "(exit status 3): broken"},
      {"true %s", "failed"},  // printed nothing
  };
  for (const Row& r : rows) {
    std::string error;
    EXPECT_FALSE(render_html(r.command, "text/html", {"<p>x</p>"}, dir_.string(), 80, error))
        << r.command;
    EXPECT_NE(error.find(r.error_part), std::string::npos) << r.command << ": " << error;
    EXPECT_TRUE(left_nothing()) << r.command;
  }
}

}  // namespace
}  // namespace orv
