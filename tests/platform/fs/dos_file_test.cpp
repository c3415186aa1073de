/*
 * Exercises DosFile on real files, mostly in scratch directories, comparing what the stream
 * reports with the bytes on disk. Text mode translates line ends on the way in and out, while
 * offsets and sizes stay those of the file. Several inputs are larger than the stream's buffer, so
 * that joins between buffers are covered too. The line end for text output is set by a free
 * function rather than per stream, so the test that changes it sets it back.
 */
#include "platform/fs/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tests/support/test_support.h"

namespace {

using platform::DosFile;

TEST(DosFile, TextModeWritesTheLineEndOfTheSwitchAndReadsBothLineEnds) {
  orv_test::ScratchDir dir;
  std::string path = dir.file("t.txt");
  struct {
    bool crlf;
    const char* text_bytes;
  } ends[] = {{false, "one\ntwo\nn=7\n"}, {true, "one\r\ntwo\r\nn=7\r\n"}};
  for (const auto& end : ends) {
    platform::set_text_crlf(end.crlf);
    for (const char* mode : {"w", "wb"}) {
      auto f = DosFile::open(path, mode);
      ASSERT_TRUE(f);
      f->puts("one\ntwo\n");
      f->printf("%s=%d\n", "n", 7);
      ASSERT_TRUE(f->close());
      // For "w" mode[1] is the terminating NUL, so the index stays inside the string. Binary
      // output keeps bare line feeds whichever way the switch stands.
      EXPECT_EQ(orv_test::read_file(path), mode[1] == 'b' ? "one\ntwo\nn=7\n" : end.text_bytes)
          << "crlf " << end.crlf << " mode " << mode;
    }
    EXPECT_EQ(platform::text_line_end(), end.crlf ? "\r\n" : "\n");
  }
  platform::set_text_crlf(false);

  // Only a CR directly before a LF is dropped in text mode. The lone CR between c and d survives,
  // so "c\rd\r\n" is read as "c\rd\n".
  orv_test::write_file(path, "a\r\nb\nc\rd\r\n");
  struct Row {
    const char* mode;
    std::vector<std::string> lines;
  } rows[] = {
      {"rt", {"a\n", "b\n", "c\rd\n"}},
      {"rb", {"a\r\n", "b\n", "c\rd\r\n"}},
  };
  for (const Row& row : rows) {
    auto f = DosFile::open(path, row.mode);
    ASSERT_TRUE(f);
    std::vector<std::string> got;
    std::string line;
    while (f->gets(line)) {
      got.push_back(line);
      line.clear();
    }
    EXPECT_EQ(got, row.lines) << row.mode;
    EXPECT_TRUE(f->eof());
  }
}

TEST(DosFile, TellAndSeekUseFileOffsetsInTextMode) {
  orv_test::ScratchDir dir;
  std::string path = dir.file("t.txt");
  orv_test::write_file(path, "first\r\nsecond\r\nthird\r\n");
  auto f = DosFile::open(path, "r");
  ASSERT_TRUE(f);
  std::string line;
  ASSERT_TRUE(f->gets(line));
  int64_t second = f->tell();
  // "first\r\n" takes 7 bytes on disk although gets delivers 6 characters, so tell must count raw
  // bytes for seek to land on the second line.
  EXPECT_EQ(second, 7);
  line.clear();
  f->gets(line);
  line.clear();
  ASSERT_TRUE(f->seek(second, SEEK_SET));
  f->gets(line);
  EXPECT_EQ(line, "second\n");
}

TEST(DosFile, CrLfSplitAcrossBufferBoundaryStillJoins) {
  orv_test::ScratchDir dir;
  std::string path = dir.file("big.txt");
  std::string bytes(65535, 'x');
  bytes += "\r\nend\r\n";  // the CR is the buffer's last byte
  orv_test::write_file(path, bytes);
  auto f = DosFile::open(path, "r");
  ASSERT_TRUE(f);
  std::string line;
  ASSERT_TRUE(f->gets(line));
  // 65535 x's and one line feed. The CR has to be held back until the next buffer shows whether a
  // LF follows it.
  EXPECT_EQ(line.size(), 65536u);
  EXPECT_EQ(line.back(), '\n');
  line.clear();
  f->gets(line);
  EXPECT_EQ(line, "end\n");
}

TEST(DosFile, BinaryReadsWritesAndAppends) {
  orv_test::ScratchDir dir;
  std::string path = dir.file("b.bin");
  std::string blob;
  // As 7 is odd, the low byte of i * 7 runs through all 256 values, CR, LF and NUL among them, so
  // any translation in binary mode would show.
  for (int i = 0; i < 200000; ++i) blob.push_back(static_cast<char>(i * 7));
  {
    auto f = DosFile::open(path, "wb");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write(blob), blob.size());
    EXPECT_EQ(f->tell(), static_cast<int64_t>(blob.size()));
  }
  {
    auto f = DosFile::open(path, "ab");
    f->write("\ntail");
    // In append mode tell counts from the start of the file: 200000 + 5 = 200005.
    EXPECT_EQ(f->tell(), static_cast<int64_t>(blob.size() + 5));
  }
  auto f = DosFile::open(path, "rb");
  // Room for ten bytes more than the blob, while the file has only five more. The read therefore
  // comes up short and sets the end-of-file state.
  std::string back(blob.size() + 10, '\0');
  size_t got = f->read(back.data(), back.size());
  back.resize(got);
  EXPECT_EQ(back, blob + "\ntail");
  EXPECT_TRUE(f->eof());
}

TEST(DosFile, UpdateModeSwitchesBetweenReadingAndWriting) {
  orv_test::ScratchDir dir;
  std::string path = dir.file("u.bin");
  orv_test::write_file(path, "abcdef");
  auto f = DosFile::open(path, "r+b");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->getc(), 'a');
  EXPECT_EQ(f->getc(), 'b');
  // The write must land at offset 2, right after the two characters consumed, however far the
  // stream has read ahead. Reading then goes on at offset 4, which holds 'e'.
  f->write("XY");
  EXPECT_EQ(f->getc(), 'e');
  ASSERT_TRUE(f->close());
  EXPECT_EQ(orv_test::read_file(path), "abXYef");
}

TEST(DosFile, OpenFailuresSetErrno) {
  orv_test::ScratchDir dir;
  errno = 0;
  EXPECT_FALSE(DosFile::open(dir.file("missing"), "r"));
  EXPECT_EQ(errno, ENOENT);
  // A plain open() for reading accepts a directory, so this refusal has to come from DosFile.
  EXPECT_FALSE(DosFile::open(dir.path(), "r"));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(DosFile::open(dir.file("x"), "q"));
  EXPECT_EQ(errno, EINVAL);
}

TEST(DosFile, ExclusiveCreationIsPrivateAndNeverFollowsLinks) {
  orv_test::ScratchDir dir;
  std::string path = dir.file("tarvt001");
  {
    auto f = DosFile::create_exclusive(path, true);
    ASSERT_TRUE(f);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  errno = 0;
  // Closing the stream left the file in place, so the name is already taken.
  EXPECT_FALSE(DosFile::create_exclusive(path, true));
  EXPECT_EQ(errno, EEXIST);

  // A link planted under the name, dangling or not, is refused and its target untouched.
  std::string target = dir.file("victim");
  orv_test::write_file(target, "keep");
  ASSERT_EQ(symlink(target.c_str(), dir.file("link").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str()), 0);
  EXPECT_FALSE(DosFile::create_exclusive(dir.file("link"), false));
  EXPECT_FALSE(DosFile::create_exclusive(dir.file("dangling"), false));
  EXPECT_EQ(orv_test::read_file(target), "keep");
  // access() follows links, so this shows that nothing was created through the dangling one.
  EXPECT_NE(access(dir.file("nowhere").c_str(), F_OK), 0);
}

TEST(DosFile, ReadAtGivesTheBytesOnDiskAndLeavesTheStreamWhereItWas) {
  orv_test::ScratchDir dir;
  std::string path = dir.file("t.txt");
  orv_test::write_file(path, "one\r\ntwo\r\n");
  auto f = DosFile::open(path, "r");
  ASSERT_TRUE(f);
  std::string line;
  ASSERT_TRUE(f->gets(line));
  char got[16];
  // Offset 3 is the CR after "one", and five bytes from there are "\r\ntwo".
  EXPECT_EQ(f->read_at(got, 5, 3), 5u);  // raw, although the stream is a text stream
  EXPECT_EQ(std::string(got, 5), "\r\ntwo");
  // The file has 10 bytes, so offset 8 leaves two. Offset 40 lies past the end and gives zero
  // without raising the stream's error flag.
  EXPECT_EQ(f->read_at(got, sizeof got, 8), 2u);  // short at the end
  EXPECT_EQ(f->read_at(got, sizeof got, 40), 0u);
  EXPECT_FALSE(f->error());
  line.clear();
  ASSERT_TRUE(f->gets(line));
  EXPECT_EQ(line, "two\n");
}

TEST(DosFile, LargeWritesBetweenSmallOnesLandInOrder) {
  orv_test::ScratchDir dir;
  std::string path = dir.file("t.bin");
  std::string large(300000, 'L');
  // Letters at every 997th byte make blocks that are swapped, lost or written twice show up in the
  // comparison.
  for (size_t i = 0; i < large.size(); i += 997) large[i] = char('a' + i % 26);
  for (const char* mode : {"wb", "ab"}) {
    SCOPED_TRACE(mode);
    orv_test::write_file(path, mode[0] == 'a' ? "old" : "");
    auto f = DosFile::open(path, mode);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->puts("head"));
    ASSERT_TRUE(f->puts(large));
    // The three bytes of "old" count when appending: 3 + 4 + 300000 = 300007.
    EXPECT_EQ(f->tell(), int64_t(mode[0] == 'a' ? 3 : 0) + 4 + int64_t(large.size()));
    ASSERT_TRUE(f->puts("tail"));
    ASSERT_TRUE(f->close());
    EXPECT_EQ(orv_test::read_file(path),
              (mode[0] == 'a' ? "old" : "") + std::string("head") + large + "tail");
  }
  // On Linux /dev/full can be opened but fails writes as a full disk would, so write must report
  // fewer bytes than it was given.
  auto full = DosFile::open("/dev/full", "wb");
  ASSERT_TRUE(full);
  EXPECT_LT(full->write(large), large.size());
  EXPECT_TRUE(full->error());
}

}  // namespace
