#include "common/message_scrambler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/scrambled_lines.h"

namespace orv {
namespace {

using orv_test::scrambled_lines;
using orv_test::scrambler_from;

TEST(Cipher, EachLineScrambledAndUnscrambledGivesTheClearLine) {
  const std::vector<std::string> keys = {"secret", "", "a", "longer than eight", "~\x7f\xe9\x01"};
  const std::vector<std::string> lines = {"Meet me at noon.\n",
                                          "",
                                          "}}}}}}}}}}",
                                          "   blanks   ",
                                          std::string(500, 'x') + "\n",
                                          "[not a marker]",
                                          "tabs\tand ~ tildes\n"};
  for (const std::string& key : keys) {
    std::vector<std::string> scrambled = scrambled_lines(key, lines);
    EXPECT_EQ(scrambled_lines(key, scrambled), lines) << "key " << key;
    for (size_t l = 0; l < lines.size(); ++l) {
      ASSERT_EQ(scrambled[l].size(), lines[l].size());
      for (size_t i = 0; i < lines[l].size(); ++i) {
        unsigned char c = static_cast<unsigned char>(lines[l][i]);
        if (c >= 0x20 && c <= 0x7d)
          EXPECT_NE(scrambled[l][i], lines[l][i]) << "key " << key << " line " << l << " at " << i;
        else
          EXPECT_EQ(scrambled[l][i], lines[l][i]) << "key " << key << " line " << l << " at " << i;
      }
    }
  }
}

// Computed once by the independent implementation of cipher_vectors_test.py.
TEST(Cipher, KnownOutputs) {
  EXPECT_EQ(scrambled_lines("secret", {"Meet me at noon."})[0], "(s[1`f0.1hj9fk[b");
  EXPECT_EQ(scrambled_lines("", {"an empty key is a key too"})[0], "k@)k?muYFeK_R-Ux%B0A/]^lI");
}

TEST(Cipher, OnlyTheFirstEightKeyCharactersCount) {
  const std::vector<std::string> lines = {"one line", "and another"};
  EXPECT_EQ(scrambled_lines("abcdefgh", lines), scrambled_lines("abcdefghXYZ", lines));
  EXPECT_EQ(scrambled_lines("abcdefgh", lines), scrambled_lines("abcdefgh-something-else", lines));
  EXPECT_NE(scrambled_lines("abcdefgh", lines), scrambled_lines("abcdefgX", lines));
  EXPECT_NE(scrambled_lines("abcdefgh", lines), scrambled_lines("Abcdefgh", lines));
}

TEST(Cipher, BytesOutsideTheAlphabetNeitherChangeNorStep) {
  std::string mixed =
      "a\t~\x7f\x80\xff\x01"
      "b\n";
  std::string plain = "ab";
  CipherState one = scrambler_from("k"), two = scrambler_from("k");
  cipher_line(mixed, one);
  cipher_line(plain, two);
  EXPECT_EQ(mixed.substr(1, 6), "\t~\x7f\x80\xff\x01");
  EXPECT_EQ(mixed.back(), '\n');
  EXPECT_EQ(std::string() + mixed[0] + mixed[7], plain);
  EXPECT_EQ(one.position, two.position);
}

TEST(Cipher, TheKeyStreamMovesOnFromLineToLine) {
  std::vector<std::string> twice = scrambled_lines("k", {"same line", "same line"});
  EXPECT_NE(twice[0], twice[1]);
  // A later line comes back only after the lines before it.
  EXPECT_NE(scrambled_lines("k", {twice[1]})[0], "same line");
}

TEST(Cipher, RotorsStepLikeAnOdometer) {
  CipherState state = scrambler_from("k");
  std::string line(94, 'q');
  cipher_line(line, state);
  EXPECT_EQ(state.position, (std::array<uint16_t, 4>{0, 1, 0, 0}));
  state.position = {93, 93, 93, 93};
  std::string one = "q";
  cipher_line(one, state);
  EXPECT_EQ(state.position, (std::array<uint16_t, 4>{0, 0, 0, 0}));
}

TEST(Cipher, TablesArePermutationsAndTheReflectorPairsEverySymbol) {
  for (std::string key : {"", "secret", "\x80\x90\xa0\xff"}) {
    CipherState state = scrambler_from(key);
    for (int k = 0; k < cipher_symbols; ++k) {
      EXPECT_NE(state.reflector[k], k) << key;
      EXPECT_EQ(state.reflector[state.reflector[k]], k) << key;
      for (int r = 0; r < 4; ++r) EXPECT_EQ(state.inverse[r][state.rotor[r][k]], k) << key;
    }
  }
}

TEST(Cipher, KeyBlock) {
  CipherState state;
  build_key_block("AB", state);
  EXPECT_EQ(state.key_block,
            (std::array<int8_t, 13>{'A', 'B', 0, 0, 0, 0, 0, 0, 0, 'O', 'A', 'B', 'V'}));
  build_key_block("\xe9", state);
  EXPECT_EQ(state.key_block[0], int8_t(-23));
  EXPECT_EQ(state.key_block[10], int8_t(-23));
}

TEST(Cipher, RestartingTheKeyStreamRepeatsTheOutput) {
  CipherState state;
  state.remembered_key = "again";
  restart_key_stream(state);
  std::string first = "a line", second = "a line";
  cipher_line(first, state);
  restart_key_stream(state);
  cipher_line(second, state);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, scrambled_lines("again", {"a line"})[0]);
}

}  // namespace
}  // namespace orv
