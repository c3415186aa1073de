/*
 * Appends an unsent message to a folder file, matching the format the folder already has: messages
 * framed by lines of two code 1 bytes, or messages that start with a "From " line. The format
 * check, the size note and the copy happen under the mailbox lock. If reading or writing fails
 * during the copy, the folder is cut back to its noted size.
 */
#include "spooler/failed_folder.h"

#include <ctime>
#include <memory>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/mailbox_lock.h"

namespace orv {

namespace {

constexpr std::chrono::seconds lock_wait{60};

// A folder that is missing or shorter than two bytes gives false, so a new folder starts in the
// "From " format.
bool folder_is_two_control_a(const std::string& folder) {
  auto file = platform::DosFile::open(folder, "rb");
  if (!file) return false;
  unsigned char head[2] = {0, 0};
  return file->read(head, 2) == 2 && head[0] == 1 && head[1] == 1;
}

std::string from_line(const SpoolEntry& entry) {
  char date[64];
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", std::localtime(&now));
  std::string sender = entry.sender.empty() ? "mailer-daemon" : entry.sender;
  for (char& c : sender)
    if (c == ' ' || c == '\t') c = '_';  // the From_ line takes one sender word
  return "From " + sender + " " + date + "\n";
}

}  // namespace

bool keep_failed_message(const std::string& data_file, const SpoolEntry& entry,
                         const std::string& folder_dir, std::string& where_r) {
  // Set before anything can fail, so the caller can name the folder in its error text too.
  where_r = folder_dir + "\\failed";
  platform::make_directory(folder_dir);
  auto in = platform::DosFile::open(data_file, "r");
  if (!in) return false;

  platform::MailboxLock lock;
  if (!lock.acquire(where_r, lock_wait, true)) return false;
  const bool two_control_a = folder_is_two_control_a(where_r);
  auto out = platform::DosFile::open(where_r, "a");
  if (!out) return false;
  const int64_t size_before = out->size();

  out->puts(two_control_a ? "\x01\x01\n" : from_line(entry));
  std::string line;
  bool at_line_start = true;
  while (line.clear(), in->gets(line)) {
    // A body line that looks like a separator must not split the message.
    if (at_line_start && !two_control_a && line.compare(0, 5, "From ") == 0) out->puts(">");
    out->puts(line);
    // A piece without a line feed means that the next piece continues the same line, where "From "
    // is ordinary text and gets no ">".
    at_line_start = line.back() == '\n';
  }
  // Ends an unfinished last line, so the closing separator or blank line does not run into it.
  if (!at_line_start) out->puts("\n");
  out->puts(two_control_a ? "\x01\x01\n" : "\n");
  bool ok = !in->error() && out->flush() && !out->error();
  // Closing can still fail to write data, so its result counts before the message is declared
  // kept.
  if (!out->close()) ok = false;
  if (!ok && size_before >= 0) platform::truncate_file(where_r, static_cast<uint64_t>(size_before));
  return ok;
}

}  // namespace orv
