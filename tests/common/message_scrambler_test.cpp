#include "common/message_scrambler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

CipherState machine(std::string_view key) {
  CipherState state;
  build_key_block(key, state);
  set_up_cipher(state);
  return state;
}

// The lines run through one machine from its set-up, in order.
std::vector<std::string> run(std::string_view key, std::vector<std::string> lines) {
  CipherState state = machine(key);
  for (std::string& line : lines) cipher_line(line, state);
  return lines;
}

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
    std::vector<std::string> scrambled = run(key, lines);
    EXPECT_EQ(run(key, scrambled), lines) << "key " << key;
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
  EXPECT_EQ(run("secret", {"Meet me at noon."})[0], "(s[1`f0.1hj9fk[b");
  EXPECT_EQ(run("", {"an empty key is a key too"})[0], "k@)k?muYFeK_R-Ux%B0A/]^lI");
}

TEST(Cipher, OnlyTheFirstEightKeyCharactersCount) {
  const std::vector<std::string> lines = {"one line", "and another"};
  EXPECT_EQ(run("abcdefgh", lines), run("abcdefghXYZ", lines));
  EXPECT_EQ(run("abcdefgh", lines), run("abcdefgh-something-else", lines));
  EXPECT_NE(run("abcdefgh", lines), run("abcdefgX", lines));
  EXPECT_NE(run("abcdefgh", lines), run("Abcdefgh", lines));
}

TEST(Cipher, BytesOutsideTheAlphabetNeitherChangeNorStep) {
  std::string mixed =
      "a\t~\x7f\x80\xff\x01"
      "b\n";
  std::string plain = "ab";
  CipherState one = machine("k"), two = machine("k");
  cipher_line(mixed, one);
  cipher_line(plain, two);
  EXPECT_EQ(mixed.substr(1, 6), "\t~\x7f\x80\xff\x01");
  EXPECT_EQ(mixed.back(), '\n');
  EXPECT_EQ(std::string() + mixed[0] + mixed[7], plain);
  EXPECT_EQ(one.position, two.position);
}

TEST(Cipher, TheKeyStreamMovesOnFromLineToLine) {
  std::vector<std::string> twice = run("k", {"same line", "same line"});
  EXPECT_NE(twice[0], twice[1]);
  // A later line comes back only after the lines before it.
  EXPECT_NE(run("k", {twice[1]})[0], "same line");
}

TEST(Cipher, RotorsStepLikeAnOdometer) {
  CipherState state = machine("k");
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
    CipherState state = machine(key);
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
  EXPECT_EQ(first, run("again", {"a line"})[0]);
}

}  // namespace
}  // namespace orv
