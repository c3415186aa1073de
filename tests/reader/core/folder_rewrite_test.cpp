#include "reader/core/folder_rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fs/mailbox_lock.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

// The temporary file is named by the process id; the task number is only its fallback.
constexpr int no_task = 0;

namespace fs = std::filesystem;

// Counts links and subdirectories too, but does not go down into them; a forgotten temporary file
// shows up as one too many.
int files_in(const std::string& dir) {
  return int(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
}

TEST(FolderRewrite, RewritesTheFolderInPlaceFromTheKeptPart) {
  orv_test::ScratchDir dir;
  std::string folder = dir.file("folder");
  orv_test::write_file(folder, "kept part|old tail that is longer\n");
  chmod(folder.c_str(), 0640);
  ASSERT_EQ(link(folder.c_str(), dir.file("hard").c_str()), 0);
  fs::create_symlink(folder, dir.file("symlink"));
  struct stat before;
  ASSERT_EQ(stat(folder.c_str(), &before), 0);

  // Through the symbolic link, as a user whose folder is one.
  FolderRewrite rewrite(dir.file("symlink"), no_task);
  ASSERT_TRUE(rewrite.lock_and_check(int64_t(before.st_size)));
  ASSERT_TRUE(rewrite.create_temp(10));
  EXPECT_EQ(fs::path(rewrite.temp_name()).parent_path(), dir.path());
  rewrite.out().puts("new tail\r\n");
  EXPECT_EQ(orv_test::read_file(folder), "kept part|old tail that is longer\n");  // until commit
  ASSERT_TRUE(rewrite.commit());
  EXPECT_EQ(orv_test::read_file(folder), "kept part|new tail\r\n");
  struct stat after;
  ASSERT_EQ(stat(folder.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(orv_test::read_file(dir.file("hard")), "kept part|new tail\r\n");
  EXPECT_TRUE(fs::is_symlink(dir.file("symlink")));
  rewrite.unlock();
  EXPECT_EQ(files_in(dir.path()), 3);  // folder, hard link, symbolic link: no temporary file
}

TEST(FolderRewrite, AGrownOrChangedFolderOrAHeldLockIsRefused) {
  orv_test::ScratchDir dir;
  std::string folder = dir.file("folder");
  orv_test::write_file(folder, "old\n");
  FolderPrint print = take_folder_print(folder, 4);
  ASSERT_TRUE(print.known);
  EXPECT_EQ(FolderRewrite(folder, no_task).lock_and_check(print), FolderRewrite::Check::unchanged);

  orv_test::write_file(folder, "old\nappended\n");
  EXPECT_EQ(FolderRewrite(folder, no_task).lock_and_check(print), FolderRewrite::Check::grown);
  // The same size, other bytes: another reader rewrote it.
  orv_test::write_file(folder, "new\n");
  EXPECT_EQ(FolderRewrite(folder, no_task).lock_and_check(print), FolderRewrite::Check::changed);
  orv_test::write_file(folder, "ol");
  EXPECT_EQ(FolderRewrite(folder, no_task).lock_and_check(print), FolderRewrite::Check::changed);
  // The same bytes in another file, renamed over the folder.
  orv_test::write_file(dir.file("other"), "old\n");
  fs::rename(dir.file("other"), folder);
  EXPECT_EQ(FolderRewrite(folder, no_task).lock_and_check(print), FolderRewrite::Check::changed);

  print = take_folder_print(folder, 4);
  platform::MailboxLock spooler;
  ASSERT_TRUE(spooler.acquire(folder));
  EXPECT_EQ(FolderRewrite(folder, no_task, std::chrono::milliseconds(100)).lock_and_check(print),
            FolderRewrite::Check::locked);
  spooler.release();
  EXPECT_EQ(FolderRewrite(folder, no_task, std::chrono::milliseconds(100)).lock_and_check(print),
            FolderRewrite::Check::unchanged);
  // A folder that does not exist yet counts as empty.
  EXPECT_TRUE(FolderRewrite(dir.file("missing"), no_task).lock_and_check(0));
}

TEST(FolderRewrite, AnAbandonedRewriteLeavesNoTemporaryFile) {
  orv_test::ScratchDir dir;
  std::string folder = dir.file("folder");
  orv_test::write_file(folder, "old\n");
  {
    FolderRewrite rewrite(folder, no_task);
    ASSERT_TRUE(rewrite.create_temp());
    rewrite.out().puts("half");
  }
  EXPECT_EQ(orv_test::read_file(folder), "old\n");
  EXPECT_EQ(files_in(dir.path()), 1);
}

// The folder as a rewrite of an earlier version leaves it when it is stopped during its copy:
// `copied` bytes of the new tail written at `keep` over the old folder (which, when it
// shrinks, first got zeros past its new end), perhaps cut to its new length, and then
// whatever an agent that ignores the dot-lock appended after the program died. Its record
// names no fingerprint; a start still finishes it.
std::string stopped_rewrite(std::string folder, size_t keep, const std::string& tail, size_t copied,
                            bool cut, const std::string& appended) {
  size_t end = keep + tail.size();
  // For example "abcdef" with keep 2, tail "XY" and 1 byte copied: the new end is 4, so "ef"
  // becomes two zeros, and the copy then gives "abXd" and the zeros.
  if (end < folder.size()) folder.replace(end, folder.size() - end, folder.size() - end, '\0');
  if (folder.size() < keep + copied) folder.resize(keep + copied);
  // As many bytes go out as come in, so nothing behind them moves.
  folder.replace(keep, copied, tail.substr(0, copied));
  if (cut) folder.resize(end);
  return folder + appended;
}

TEST(FolderRewrite, AnInterruptedCopyIsFinishedKeepingWhatWasAppended) {
  const std::string old_folder =
      "From a Mon Jan  4 10:00:00 1993\n\nkept\nFrom b Mon Jan  4 10:00:00 1993\n\nold b\n"
      "From c Mon Jan  4 10:00:00 1993\n\nold c, which goes\n";
  const size_t keep = old_folder.find("From b");
  const std::string longer =
      "\x01\x01\r\n\r\nnew b, longer than b and c were together\r\n\x01\x01\r\n";
  const std::string shorter = "\x01\x01\r\n\r\nb\r\n\x01\x01\r\n";
  const std::string appended = "From d Mon Jan  4 11:00:00 1993\n\nappended\n";
  for (const std::string& tail : {longer, shorter}) {
    for (size_t copied : {size_t(0), tail.size() / 2, tail.size()}) {
      for (bool cut : {false, true}) {
        // The cut comes after the whole tail has been copied, so a cut folder with a partial copy
        // cannot occur.
        if (cut && copied < tail.size()) continue;
        for (const std::string& after : {std::string(), appended}) {
          SCOPED_TRACE((tail == longer ? "growing, " : "shrinking, ") + std::to_string(copied) +
                       " copied" + (cut ? ", cut" : "") + (after.empty() ? "" : ", mail appended"));
          orv_test::ScratchDir dir;
          std::string folder = dir.file("folder");
          orv_test::write_file(folder, stopped_rewrite(old_folder, keep, tail, copied, cut, after));
          // The temporary file begins with a line giving the bytes to keep and the folder's old
          // length; the new tail follows it byte for byte.
          orv_test::write_file(rewrite_temp_name(folder),
                               "ORV-REWRITE " + std::to_string(keep) + " " +
                                   std::to_string(old_folder.size()) + "\n" + tail);
          EXPECT_EQ(finish_interrupted_rewrite(folder), Recovery::finished);
          // In an uncut folder the appended mail starts at the old length, in a cut one right
          // behind the new tail. Both must end up with it directly after the tail and no zeros
          // between.
          EXPECT_EQ(orv_test::read_file(folder), old_folder.substr(0, keep) + tail + after);
          EXPECT_EQ(files_in(dir.path()), 1);
          // The first run removed the temporary file, so a second one finds nothing to do and must
          // not touch the folder again.
          EXPECT_EQ(finish_interrupted_rewrite(folder), Recovery::none);
        }
      }
    }
  }
}

// The fingerprint a record names for the old folder's end: FNV-1a over the length (8 bytes,
// lowest first) and then the bytes.
std::string tail_print(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (int shift = 0; shift < 64; shift += 8) mix((unsigned char)(uint64_t(bytes.size()) >> shift));
  for (char c : bytes) mix((unsigned char)c);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
  return text;
}

// The record names what lay past the new end, so the restart tells a folder already cut to
// its new length from one not yet cut, also when so much was appended after the cut that the
// folder is as long as before (a folder cut and then grown is never cut again, and a folder
// not cut keeps none of the deleted mail).
TEST(FolderRewrite, TheRecordTellsACutThatWasMadeFromOneThatWasNot) {
  const std::string old_folder =
      "From a Mon Jan  4 10:00:00 1993\n\nkept\nFrom b Mon Jan  4 10:00:00 1993\n\nold b\n"
      "From c Mon Jan  4 10:00:00 1993\n\nold c, which goes, and more of it to delete\n";
  const size_t keep = old_folder.find("From b");
  const std::string tail = "From b Mon Jan  4 10:00:00 1993\n\nb\n";
  const size_t end = keep + tail.size();
  const std::string record = "ORV-REWRITE " + std::to_string(keep) + " " +
                             std::to_string(old_folder.size()) + " " +
                             tail_print(old_folder.substr(end)) + "\n" + tail;
  std::string appended_long;
  for (int k = 0; k < 6; ++k)
    appended_long += "From d Mon Jan  4 11:00:0" + std::to_string(k) + " 1993\n\nappended\n";
  ASSERT_GT(appended_long.size(), old_folder.size() - end);
  for (size_t copied : {size_t(0), tail.size() / 2, tail.size()}) {
    for (bool cut : {false, true}) {
      if (cut && copied < tail.size()) continue;
      for (const std::string& after : {std::string(), appended_long.substr(0, 40), appended_long}) {
        SCOPED_TRACE(std::to_string(copied) + " copied" + (cut ? ", cut" : "") + ", " +
                     std::to_string(after.size()) + " bytes appended");
        orv_test::ScratchDir dir;
        std::string folder = dir.file("folder");
        std::string now = old_folder;
        now.replace(keep, copied, tail.substr(0, copied));
        if (cut) now.resize(end);
        orv_test::write_file(folder, now + after);
        orv_test::write_file(rewrite_temp_name(folder), record);
        EXPECT_EQ(finish_interrupted_rewrite(folder), Recovery::finished);
        std::string finished = orv_test::read_file(folder);
        EXPECT_TRUE(finished == old_folder.substr(0, keep) + tail + after) << finished;
        EXPECT_EQ(files_in(dir.path()), 1);
      }
    }
  }
}

// A rewrite that moves messages to another folder, stopped before, during or after the
// append there: the next start appends them exactly once, keeping what others appended to
// that folder meanwhile, and then rewrites the folder.
TEST(FolderRewrite, AnInterruptedMoveIsFinishedExactlyOnce) {
  const std::string inbox_bytes =
      "From a Mon Jan  4 10:00:00 1993\n\nmoved a\nFrom b Mon Jan  4 10:00:00 1993\n\nkept b\n";
  const std::string kept = "From b Mon Jan  4 10:00:00 1993\n\nkept b\n";
  const std::string moved = "From a Mon Jan  4 10:00:00 1993\n\nmoved a\n";
  const std::string earlier = "From z Mon Jan  4 09:00:00 1993\n\nalready there\n";
  const std::string later = "From y Mon Jan  4 12:00:00 1993\n\ndelivered after the stop\n";
  auto padded = [](size_t v) {
    std::string d = std::to_string(v);
    return std::string(20 - d.size(), '0') + d;
  };
  for (size_t written : {size_t(0), moved.size() / 2, moved.size()}) {
    for (const std::string& after : {std::string(), later}) {
      SCOPED_TRACE(std::to_string(written) + " bytes moved" + (after.empty() ? "" : ", then mail"));
      orv_test::ScratchDir dir;
      std::string inbox = dir.file("inbox"), received = dir.file("received");
      orv_test::write_file(inbox, inbox_bytes);
      orv_test::write_file(received, earlier + moved.substr(0, written) + after);
      orv_test::write_file(rewrite_temp_name(inbox),
                           "ORV-REWRITE 0 " + std::to_string(inbox_bytes.size()) + " " +
                               tail_print(inbox_bytes.substr(kept.size())) + " " +
                               padded(kept.size()) + " " + padded(earlier.size()) + " " + received +
                               "\n" + kept + moved);
      EXPECT_EQ(finish_interrupted_rewrite(inbox), Recovery::finished);
      EXPECT_EQ(orv_test::read_file(received), earlier + moved + after);
      EXPECT_EQ(orv_test::read_file(inbox), kept);
      EXPECT_EQ(files_in(dir.path()), 2);
    }
  }
}

// A folder in a directory that takes no new files (a system mail directory): the temporary
// file lives in the temp directory under a name made from the folder's, where a start looks.
TEST(FolderRewrite, ATemporaryFileInTheTempDirectoryIsFinishedFromToo) {
  orv_test::ScratchDir dir;
  fs::create_directories(dir.file("tmp"));
  std::string folder = dir.file("folder");
  std::string elsewhere = rewrite_temp_name_in(dir.file("tmp") + "/", folder);
  EXPECT_EQ(fs::path(elsewhere).parent_path(), dir.file("tmp"));
  orv_test::write_file(folder, "kept|old\n");
  {
    FolderRewrite rewrite(folder, no_task);
    ASSERT_TRUE(rewrite.lock_and_check(9));
    ASSERT_TRUE(rewrite.create_temp_elsewhere(elsewhere, 5));
    rewrite.out().puts("new\n");
    ASSERT_TRUE(rewrite.commit());
  }
  EXPECT_EQ(orv_test::read_file(folder), "kept|new\n");
  EXPECT_TRUE(fs::is_empty(dir.file("tmp")));

  // Stopped half way through the copy.
  orv_test::write_file(folder, "kept|ned\n");
  orv_test::write_file(elsewhere, "ORV-REWRITE 5 9\nnewer\n");
  std::string from;
  EXPECT_EQ(finish_interrupted_rewrite(folder, elsewhere, &from), Recovery::finished);
  EXPECT_EQ(from, elsewhere);
  EXPECT_EQ(orv_test::read_file(folder), "kept|newer\n");
  EXPECT_TRUE(fs::is_empty(dir.file("tmp")));
}

TEST(FolderRewrite, AStartRemovesTemporaryFilesThatNeverGotTheirName) {
  orv_test::ScratchDir dir;
  std::string folder = dir.file("folder");
  orv_test::write_file(folder, "mail\n");
  orv_test::write_file(folder + ".snd4242", "half written");
  orv_test::write_file(folder + ".sndnotes", "not ours");
  // Only a name that ends in digits after .snd is taken for an unfinished temporary file. Its text
  // is dropped and not copied, since the folder was not touched yet.
  EXPECT_EQ(finish_interrupted_rewrite(folder), Recovery::none);
  EXPECT_FALSE(fs::exists(folder + ".snd4242"));
  EXPECT_TRUE(fs::exists(folder + ".sndnotes"));
  EXPECT_EQ(orv_test::read_file(folder), "mail\n");
}

TEST(FolderRewrite, ATemporaryFileThatIsNotARewriteIsLeftAlone) {
  orv_test::ScratchDir dir;
  std::string folder = dir.file("folder");
  orv_test::write_file(folder, "mail\n");
  orv_test::write_file(rewrite_temp_name(folder), "something else\n");
  // The name fits but the first line does not, so there is no telling what to copy: the call
  // reports failure and leaves both files as they are.
  EXPECT_EQ(finish_interrupted_rewrite(folder), Recovery::failed);
  EXPECT_EQ(orv_test::read_file(folder), "mail\n");
  EXPECT_EQ(orv_test::read_file(rewrite_temp_name(folder)), "something else\n");
}

}  // namespace
}  // namespace orv
