/*
 * Checks formatted texts against their expected bytes, with lengths on both sides of 256, and the
 * flag that reports a failed conversion. The flag is tested through a small variadic wrapper,
 * because vprintf_string takes a va_list.
 */
#include "platform/text/printf_string.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace platform::text {
namespace {

std::string through_va_list(bool* failed_r, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = vprintf_string(format, ap, failed_r);
  va_end(ap);
  return text;
}

TEST(PrintfString, TextsOfEveryLengthAroundTheFirstPass) {
  EXPECT_EQ(printf_string("%s", ""), "");
  EXPECT_EQ(printf_string("%d of %s", 3, "five"), "3 of five");
  for (std::size_t length : {254u, 255u, 256u, 257u, 5000u, 70000u}) {
    // The two brackets make up the length: for 256 the word has 254 letters. They also show that
    // neither end of the text was lost.
    std::string word(length - 2, 'x');
    std::string text = printf_string("<%s>", word.c_str());
    EXPECT_EQ(text, "<" + word + ">") << length;
    EXPECT_EQ(text.size(), length);
  }
  // The arguments are read again for the second pass.
  EXPECT_EQ(printf_string("%300d|%s", 7, "end"), std::string(299, ' ') + "7|end");
}

TEST(PrintfString, AnEncodingErrorIsToldApartFromAnEmptyText) {
  // Starts as true, so the first call has to clear it and cannot pass by leaving it alone.
  bool failed = true;
  EXPECT_EQ(through_va_list(&failed, "%s", ""), "");
  EXPECT_FALSE(failed);
  // A wide character that the "C" locale cannot write.
  const wchar_t wide[] = {wchar_t(0x20ac), 0};
  EXPECT_EQ(through_va_list(&failed, "a%lsb", wide), "");
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace platform::text
