/*
 * Passes a message to ShownText line by line, without the newlines, and compares what a reader
 * would see after MIME decoding with the expected lines. When line() returns true the raw line is
 * shown unchanged; otherwise whatever it has to show is already in out. finish() must follow the
 * last line so that text still pending can come out.
 */
#include "reader/ops/shown_text.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

std::vector<std::string> shown(const std::string& message, bool ascii_only = false) {
  ShownText text(ascii_only);
  std::vector<std::string> out;
  size_t start = 0;
  while (start < message.size()) {
    size_t end = message.find('\n', start);
    // A last line without a newline still counts; start then passes the end and stops the loop.
    if (end == std::string::npos) end = message.size();
    std::string_view raw = std::string_view(message).substr(start, end - start);
    if (text.line(raw, out)) out.emplace_back(raw);
    start = end + 1;
  }
  text.finish(out);
  return out;
}

using Lines = std::vector<std::string>;

// In the second row the soft break joins two raw lines into one shown line. In the third, --b10
// begins with --b1 but must not be taken for it, and text after the closing --b1-- is left
// undecoded.
TEST(ShownText, Table) {
  struct Row {
    const char* name;
    std::string message;
    Lines lines;
  } rows[] = {
      {"plain text as it is",
       "Subject: hi\n\nBr=C3=B6tchen\n",
       {"Subject: hi", "", "Br=C3=B6tchen"}},
      {"encoded words and a folded type",
       "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\nContent-Type: text/plain;\n charset=utf-8\n"
       "Content-Transfer-Encoding: quoted-printable\n\nBr=C3=B6t=\nchen\n",
       {"Subject: Grüße", "Content-Type: text/plain;", " charset=utf-8",
        "Content-Transfer-Encoding: quoted-printable", "", "Brötchen"}},
      {"nested parts; a longer boundary is not the shorter one",
       "Content-Type: multipart/mixed; boundary=b1\n\n--b1\n"
       "Content-Type: multipart/alternative; boundary=b10\n\n--b10\n"
       "Content-Transfer-Encoding: quoted-printable\n\na=3Db\n--b10--\n--b1\n"
       "Content-Transfer-Encoding: base64\n\naGk=\n--b1--\nend=3D\n",
       {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
        "Content-Type: multipart/alternative; boundary=b10", "", "--b10",
        "Content-Transfer-Encoding: quoted-printable", "", "a=b", "--b10--", "--b1",
        "Content-Transfer-Encoding: base64", "", "hi", "--b1--", "end=3D"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(shown(r.message), r.lines);
  }
}

// For an ASCII pattern a Latin-1 body is looked at as it stands; a transfer encoding and a
// character set that writes ASCII otherwise are still undone.
TEST(ShownText, AsciiOnlyKeepsAsciiBasedCharsets) {
  // The literal is split because the e would otherwise be read as another hex digit of \xDF.
  std::string latin1 =
      "Content-Type: text/plain; charset=iso-8859-1\n\nStra\xDF"
      "e\n";
  EXPECT_EQ(shown(latin1, true).back(),
            "Stra\xDF"
            "e");
  EXPECT_EQ(shown(latin1, false).back(), "Straße");
  // In UTF-7, +ANw- is base64 for U+00DC, so these ASCII bytes hide the Ü until decoded.
  std::string utf7 = "Content-Type: text/plain; charset=utf-7\n\nA+ANw-B\n";
  EXPECT_EQ(shown(utf7, true).back(), "AÜB");
  std::string qp =
      "Content-Type: text/plain; charset=iso-8859-1\n"
      "Content-Transfer-Encoding: quoted-printable\n\na=3Db\n";
  EXPECT_EQ(shown(qp, true).back(), "a=b");
}

}  // namespace
}  // namespace orv
