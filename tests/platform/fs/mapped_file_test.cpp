/*
 * Maps ranges of real files and compares each view with the same range of the bytes written. The
 * ranges are chosen around page boundaries, since the system maps whole pages while callers may
 * ask for any offset. Requests that cannot be met must give no map and set errno.
 */
#include "platform/fs/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fs/dos_file.h"
#include "tests/support/test_support.h"

namespace {

using platform::DosFile;
using platform::MappedFile;

// Bytes that differ from page to page, so a view shifted by a page shows.
std::string numbered_bytes(size_t n) {
  // Counts up with commas and cuts off the excess: for n = 5 it builds "0,1,2," and keeps "0,1,2".
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += std::to_string(i) + ",";
  s.resize(n);
  return s;
}

TEST(MappedFile, ViewsTheRangeAskedForAtAnyOffset) {
  orv_test::ScratchDir dir;
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const std::string bytes = numbered_bytes(3 * page + 123);
  std::string path = dir.file("f");
  orv_test::write_file(path, bytes);
  auto file = DosFile::open(path, "rb");
  ASSERT_TRUE(file);
  // mmap takes only page-aligned offsets and refuses a length of zero, so the starts inside a page
  // and the empty range need handling of their own. The fourth row ends exactly at the end of the
  // file: 2 * page + 7 + page + 116 = 3 * page + 123.
  struct Row {
    size_t offset, length;
  } rows[] = {
      {0, bytes.size()},              // the whole file
      {page - 5, 10},                 // across a page boundary
      {page, page},                   // exactly one page
      {2 * page + 7, page + 116},     // to the end, from inside a page
      {17, 0},                        // nothing
  };
  for (const Row& row : rows) {
    auto map = MappedFile::map(*file, int64_t(row.offset), int64_t(row.length));
    ASSERT_TRUE(map) << row.offset << "+" << row.length;
    EXPECT_EQ(map->bytes(), std::string_view(bytes).substr(row.offset, row.length))
        << row.offset << "+" << row.length;
  }
}

TEST(MappedFile, WhatCannotBeMappedIsRefused) {
  auto null_device = DosFile::open("/dev/null", "rb");
  ASSERT_TRUE(null_device);
  errno = 0;
  EXPECT_FALSE(MappedFile::map(*null_device, 0, 4096));
  EXPECT_NE(errno, 0);

  orv_test::ScratchDir dir;
  std::string path = dir.file("f");
  orv_test::write_file(path, "abc");
  auto file = DosFile::open(path, "rb");
  ASSERT_TRUE(file);
  EXPECT_FALSE(MappedFile::map(*file, -1, 2));
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
