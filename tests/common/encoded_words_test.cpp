#include "common/encoded_words.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct Row {
  const char* name;
  const char* in;
  const char* out;
};

TEST(EncodedWords, DecodesHeaderText) {
  const Row rows[] = {
      {"plain", "Lunch on Friday", "Lunch on Friday"},
      {"utf8 q", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=", "Grüße aus München"},
      {"utf8 b", "=?utf-8?B?QmrDtnJu?=", "Björn"},
      {"latin1 q", "=?ISO-8859-1?Q?Caf=E9?=", "Café"},
      {"windows-1252", "=?windows-1252?Q?=93quoted=94?=", "\u201cquoted\u201d"},
      {"koi8-r b", "=?KOI8-R?B?8NLJ18XU?=", "Привет"},
      {"text around", "Re: =?UTF-8?Q?Bj=C3=B6rn?= says hi", "Re: Björn says hi"},
      {"blank between words dropped", "=?UTF-8?Q?a?= =?UTF-8?Q?b?=", "ab"},
      {"folded blank between words dropped", "=?UTF-8?Q?a?=\r\n =?UTF-8?Q?b?=", "ab"},
      {"blank before plain text kept", "=?UTF-8?Q?a?= b", "a b"},
      {"character split over two words", "=?UTF-8?B?w6k=?= =?UTF-8?Q?=C3?= =?UTF-8?Q?=A9?=", "éé"},
      {"two charsets", "=?ISO-8859-1?Q?=E9?= =?UTF-8?Q?=C3=A9?=", "éé"},
      {"language suffix", "=?UTF-8*de?Q?=C3=A4?=", "ä"},
      {"lower-case encoding letter", "=?utf-8?q?=C3=A4?=", "ä"},
      {"unknown encoding letter kept", "=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
      {"unclosed word kept", "=?UTF-8?Q?abc", "=?UTF-8?Q?abc"},
      {"blank inside a word: not a word", "=?UTF-8?Q?a b?=", "=?UTF-8?Q?a b?="},
      {"unknown charset keeps its bytes", "=?x-nonesuch?Q?abc?=", "abc"},
      {"lone =? kept", "a =? b", "a =? b"},
      {"bad byte in charset", "=?ISO-8859-8?Q?=FF?=", "\xEF\xBF\xBD"},
      {"bad bytes in utf-8", "=?UTF-8?Q?a=FFb=C3?=",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"unknown charset, 8-bit bytes", "=?x-nonesuch?Q?=E9t=E9?=", "\xEF\xBF\xBDt\xEF\xBF\xBD"},
      {"character cut before a word of another charset",
       "=?UTF-8?Q?=C3?= =?ISO-8859-1?Q?=E9?=", "\xEF\xBF\xBD\xC3\xA9"},
      {"utf-7 over two words", "=?UTF-7?Q?+AOQA?= =?UTF-7?Q?9g-?=", "äö"},
  };
  for (const Row& row : rows) EXPECT_EQ(decode_encoded_words(row.in), row.out) << row.name;
}

}  // namespace
}  // namespace orv
