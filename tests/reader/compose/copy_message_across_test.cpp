/*
 * Copies small message files through copy_message_across and compares the result with what should
 * be sent and with what should be saved in a folder. A table gives each message with both expected
 * outputs, and one loop makes both copies of each row in scratch files. More rows push the lines
 * that need a change across the 64 KiB mark, so that a rule is also tried on a line split between
 * two reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs/dos_file.h"
#include "reader/compose/compose.h"
#include "reader/core/reader.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

// Lines of 'x' that take exactly `size` bytes (at least 2), so that the line after them starts
// at that offset of the message file.
std::string filler(size_t size) {
  // For size 250 the loop adds two lines of 100 bytes and stops with 50 left, which become 49 'x'
  // and a line feed. It leaves 1 to 100 bytes, so the last subtraction can't go below zero; size
  // 101 ends with an empty line.
  std::string text;
  while (size - text.size() > 100) text += std::string(99, 'x') + "\n";
  return text + std::string(size - text.size() - 1, 'x') + "\n";
}

struct Row {
  std::string name;
  std::string message;  // the message file
  std::string sent;     // what goes to the data file
  std::string saved;    // what goes to a folder copy
};

std::string copied(const std::string& message, bool folder_copy) {
  orv_test::ScratchDir dir;
  orv_test::write_file(dir.file("message"), message);
  auto in = platform::DosFile::open(dir.file("message"), "rb");
  auto out = platform::DosFile::create_exclusive(dir.file("out"), true);
  if (!in || !out) return "<cannot open>";
  Reader reader;
  Composition composition(reader.compose_headers);
  copy_message_across(reader, composition, *in, *out, folder_copy);
  // Closed before it is read back, so that everything written is in the file.
  out->close();
  return orv_test::read_file(dir.file("out"));
}

TEST(CopyMessageAcross, SendingAndSavingRules) {
  std::vector<Row> rows = {
      {"plain lines", "one\ntwo\n", "one\ntwo\n", "one\ntwo\n\n"},
      {"empty file", "", "", "\n"},
      {"last line without a line feed", "a\nb", "a\nb", "a\nb\n"},
      {"CR LF lines lose the CR, a CR elsewhere stays", "one\r\nt\rwo\r\r\n", "one\nt\rwo\r\n",
       "one\nt\rwo\r\n\n"},
      {"a lone dot is sent with a blank after it", "a\n.\n..\n.x\n", "a\n. \n..\n.x\n",
       "a\n.\n..\n.x\n\n"},
      {"a lone dot as the last line", "a\n.", "a\n. \n", "a\n.\n"},
      {"From lines are quoted in the copy only", "From me\nFromage\n>From\n",
       "From me\nFromage\n>From\n", ">From me\nFromage\n>From\n\n"},
      {"[no save] is left out when sent and ends the copy", "a\n[no save]\nb\n[nosave] c\nd\n",
       "a\nb\nd\n", "a\n\n"},
      {"a [bracket] line is text", "[x]\n", "[x]\n", "[x]\n\n"},
      {"a separator-like line is left out when sent", "a\n\x01\x01\nb\n\x01x\n", "a\nb\n\x01x\n",
       "a\n\x01\x01\nb\n\x01x\n\n"},
      {"a [no save] line longer than a block", "a\n[no save]" + std::string(200000, 'y') + "\nb\n",
       "a\nb\n", "a\n\n"},
  };
  // Lines that must be changed, placed across the end of the first block read from the file.
  for (size_t at = (size_t(1) << 16) - 3; at <= (size_t(1) << 16) + 1; ++at) {
    // Offsets 65533 to 65537. At 65534 the 'q' and the CR end the first block and the LF begins
    // the next, so the CR can't be judged from its own block alone.
    const std::string before = filler(at);
    const std::string where = " at offset " + std::to_string(at);
    rows.push_back(
        {"dot line" + where, before + ".\nz\n", before + ". \nz\n", before + ".\nz\n\n"});
    rows.push_back(
        {"CR LF line" + where, before + "q\r\nz\n", before + "q\nz\n", before + "q\nz\n\n"});
    rows.push_back(
        {"From line" + where, before + "From x\n", before + "From x\n", before + ">From x\n\n"});
    rows.push_back(
        {"[no save] line" + where, before + "[no save]\nz\n", before + "z\n", before + "\n"});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(copied(row.message, false), row.sent);
    EXPECT_EQ(copied(row.message, true), row.saved);
  }
}

}  // namespace
}  // namespace orv
