// The time zone of the pager's title line as a person reads it.
#include "reader/core/zone_text.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ZoneText, StoredMinutesAreShownAsTheHeaderWritesThem) {
  const struct {
    const char* stored;
    const char* shown;
  } rows[] = {
      {"60", "+0100"},   {"0", "+0000"}, {"-300", "-0500"},        {"330", "+0530"},
      {"-570", "-0930"}, {"est", "EST"}, {"mest dst", "MEST DST"}, {"", ""},
      {"+", "+"},        {"12a", "12A"},
  };
  for (const auto& r : rows) EXPECT_EQ(zone_text(r.stored), r.shown) << r.stored;
}

}  // namespace
}  // namespace orv
