#include "reader/core/pmalloc.h"

#include <gtest/gtest.h>

#include "reader/core/reader.h"

namespace orv {
namespace {

// Each reader counts what was handed out for it and not yet given back, apart from another's.
TEST(CountingAllocation, EachReaderCountsItsOwnBlocks) {
  Reader reader, other;
  void* small = dosmalloc(reader, 10);
  void* large = dosmalloc(reader, 300);
  void* others = dosmalloc(other, 7);
  EXPECT_EQ(reader.allocated_bytes, 310u);
  EXPECT_EQ(other.allocated_bytes, 7u);
  dosfree(reader, small);
  EXPECT_EQ(reader.allocated_bytes, 300u);
  dosfree(reader, large);
  dosfree(other, others);
  EXPECT_EQ(reader.allocated_bytes, 0u);
  EXPECT_EQ(other.allocated_bytes, 0u);
}

TEST(CountingAllocation, GivingBackANullPointerEndsTheProgram) {
  Reader reader;
  EXPECT_EXIT(dosfree(reader, nullptr), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace orv
