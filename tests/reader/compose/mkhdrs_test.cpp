#include "reader/compose/mkhdrs.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

// Every length up to two blocks and more, with one byte above 127 at each place in turn: the
// bytes are looked at 32 at a time, and the ones past the last whole block on their own.
TEST(HasEightBit, FindsAHighByteAnywhere) {
  for (size_t length = 0; length <= 70; ++length) {
    std::string text(length, 'a');
    EXPECT_FALSE(has_eight_bit(text)) << length;
    for (size_t at = 0; at < length; ++at) {
      std::string marked = text;
      marked[at] = '\xe9';
      EXPECT_TRUE(has_eight_bit(marked)) << length << " " << at;
      marked[at] = '\x7f';
      EXPECT_FALSE(has_eight_bit(marked)) << length << " " << at;
    }
  }
}

}  // namespace
}  // namespace orv
