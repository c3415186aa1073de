/*
 * Checks how a multipart boundary is formed from a time and random text, which lines of a part
 * rule it out, and that candidates are drawn until one is free. Where the outcome must be known,
 * sequence() replaces the random source.
 */
#include "mime/composer/boundary.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using mime::composer::boundary_clashes;
using mime::composer::choose_boundary;
using mime::composer::make_boundary;

// Hands out the given texts in turn.
mime::composer::RandomText sequence(const std::vector<std::string>& texts) {
  // The counter is shared because copies of the lambda must go on from one position; a counter
  // held by value would start each copy at its own. After the last text it begins again.
  auto at = std::make_shared<size_t>(0);
  return [texts, at](size_t) { return texts[(*at)++ % texts.size()]; };
}

TEST(Boundary, TimeAndRandomLetters) {
  EXPECT_EQ(make_boundary(1234, sequence({"AbCd1234"})), "BoundaryMarker1234_AbCd1234");
  std::string random = mime::composer::random_letters_and_digits(8);
  ASSERT_EQ(random.size(), 8u);
  for (char c : random) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << random;
  // Two bodies made in the same second get different boundaries.
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) seen.insert(choose_boundary(7, {}));
  EXPECT_EQ(seen.size(), 50u);
}

// A line clashes when it starts with the boundary, bare or after exactly two dashes, whatever
// follows it.
TEST(Boundary, Clashes) {
  struct Row {
    std::string line;
    bool clashes;
  } rows[] = {
      {"--BoundaryMarker5_aaaaaaaa", true},
      {"--BoundaryMarker5_aaaaaaaa--", true},
      {"BoundaryMarker5_aaaaaaaa and more", true},
      {"--BoundaryMarker5_aaaaaaa", false},  // one letter short
      {"--BoundaryMarker5_aaaaaaab", false},
      {"---BoundaryMarker5_aaaaaaaa", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(boundary_clashes("BoundaryMarker5_aaaaaaaa", {r.line}), r.clashes) << r.line;
}

TEST(Boundary, AClashingBoundaryIsMadeAnew) {
  std::vector<std::string> lines = {"--BoundaryMarker5_aaaaaaaa", "BoundaryMarker5_bbbbbbbb"};
  EXPECT_EQ(choose_boundary(5, lines, sequence({"aaaaaaaa", "bbbbbbbb", "cccccccc"})),
            "BoundaryMarker5_cccccccc");
}

}  // namespace
