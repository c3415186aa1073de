#include "common/spool_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "common/spool_names.h"
#include "common/spool_words.h"
#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"

namespace orv {

namespace {

constexpr size_t copy_block = 10240;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Creates `dir` and each missing parent; a drive prefix and a leading separator are no
// directories of their own.
void make_directories(const std::string& dir) {
  size_t start = 0;
  if (dir.size() >= 2 && dir[1] == ':') start = 2;
  if (start < dir.size() && is_separator(dir[start])) ++start;
  // For "C:\a\b" start is 3, so C:\a is made here and the whole path below. Results are not looked
  // at, since a directory may exist already; one that cannot be made shows up when the data file
  // is created.
  for (size_t i = start; i < dir.size(); ++i)
    if (is_separator(dir[i]) && i > start) platform::make_directory(dir.substr(0, i));
  platform::make_directory(dir);
}

int16_t read_sequence(const std::string& dir) {
  auto file = platform::DosFile::open(spool_sequence_name(dir), "rb");
  // Without a sequence file the numbering starts at 0.
  if (!file) return 0;
  char digits[10] = {};
  // At most nine characters are read, so the tenth stays NUL and ends the text for atol().
  file->read(digits, 9);
  return static_cast<int16_t>(std::atol(digits));
}

// Written beside the old file and renamed over it: a full disk leaves the old number, never an
// empty or cut file that would read as 0.
bool write_sequence(const std::string& dir, int16_t n) {
  const std::string name = spool_sequence_name(dir);
  const std::string fresh = name + ".new";
  platform::remove_file(fresh);
  auto file = platform::DosFile::create_exclusive(fresh, true);
  if (!file) return false;
  bool ok = file->printf("%09d", static_cast<int>(n)) == 9;
  ok = file->close() && ok;
  if (!ok || !platform::rename_file(fresh, name)) {
    platform::remove_file(fresh);
    return false;
  }
  return true;
}

// A second name for a private message file saves copying it (a 50 MB message takes as long to
// copy as all the rest of composing it).
bool link_data_file(const std::string& message_path, const std::string& data_path) {
  platform::FileStat st;
  // A link shares its contents and mode with the message file, so it is made only when group and
  // others have no access at all.
  return platform::stat_file(message_path, st) && (st.mode & 077) == 0 &&
         platform::link_file(message_path, data_path);
}

// Copies the message byte for byte into a data file that must not exist yet.
bool copy_data_file(const std::string& message_path, const std::string& data_path) {
  auto in = platform::DosFile::open(message_path, "rb");
  if (!in) return false;
  auto out = platform::DosFile::create_exclusive(data_path, true);
  // An existing data file makes this fail and is left as it is, since it was not made here.
  if (!out) return false;
  std::vector<char> block(copy_block);
  bool ok = true;
  for (;;) {
    size_t got = in->read(block.data(), block.size());
    if (got == 0) break;
    if (out->write(block.data(), got) != got) {
      ok = false;
      break;
    }
  }
  // A read of 0 ended the loop, which can mean the end or an error; this tells them apart.
  if (in->error()) ok = false;
  // Buffered data may fail to reach the disk only now, so the result of closing counts too.
  if (!out->close()) ok = false;
  if (!ok) platform::remove_file(data_path);
  return ok;
}

std::unique_ptr<platform::DosFile> create_control_temp(const std::string& path) {
  auto file = platform::DosFile::create_exclusive(path, false);
  if (!file && errno == EEXIST) {
    // Left by a writer that died half-way; nothing else builds this name.
    platform::remove_file(path);
    file = platform::DosFile::create_exclusive(path, false);
  }
  return file;
}

}  // namespace

SpoolStatus spool_queue_message(std::string_view command_line, std::string_view default_dir,
                                const SpoolFailureSink& show_failure, SpoolData data) {
  const long queued_at = static_cast<long>(std::time(nullptr));
  // The system reads a name only up to a NUL byte: a word holding one would name another
  // directory or file than the one written.
  if (command_line.find('\0') != std::string_view::npos) {
    show_failure("The spool command holds a NUL byte.");
    return SpoolStatus::failed;
  }
  std::vector<std::string> words = spool_split_words(command_line);

  std::string dir = spool_directory_from_environment(default_dir);
  size_t w = 1;  // word 0 is the program name
  while (w < words.size() && !words[w].empty() && words[w][0] == '-') {
    if (words[w].compare(0, 2, "-s") == 0) {
      if (words[w].size() > 2) {
        dir = words[w].substr(2);
      } else if (w + 1 < words.size()) {
        dir = words[++w];
      }
    }
    ++w;
  }
  if (dir.empty()) {
    show_failure("No Spooldir specified!");
    return SpoolStatus::no_spool_directory;
  }
  make_directories(dir);

  // A number whose files are still there (a sequence file that could not be written) is passed
  // over, so that no queued message is taken for this one's.
  int16_t n = read_sequence(dir);
  for (int tries = 0; tries < 1000 && (platform::file_exists(spool_data_name(dir, n)) ||
                                       platform::file_exists(spool_control_name(dir, n)));
       ++tries)
    n = spool_next_sequence(n);
  const std::string data_path = spool_data_name(dir, n);
  const std::string control_path = spool_control_name(dir, n);
  const std::string temp_path = spool_control_temp_name(dir, n);

  if (words.size() < w + 4) {
    show_failure("usage: spooler file smtpaddr from tolist");
    return SpoolStatus::failed;
  }
  const std::string& message_file = words[w];
  const std::string& relay = words[w + 1];
  const std::string& sender = words[w + 2];

  if (!(data == SpoolData::may_link && link_data_file(message_file, data_path)) &&
      !copy_data_file(message_file, data_path)) {
    show_failure("Failed to copy data file to spool file");
    return SpoolStatus::failed;
  }

  auto control = create_control_temp(temp_path);
  if (!control) {
    platform::remove_file(data_path);
    show_failure("Cannot write control file.");
    return SpoolStatus::failed;
  }
  control->printf("T %0ld\n", queued_at);
  control->printf("A %s\n", relay.c_str());
  control->printf("F %s\n", sender.c_str());

  auto give_up = [&](const char* text) {
    control->close();
    platform::remove_file(temp_path);
    platform::remove_file(data_path);
    show_failure(text);
    return SpoolStatus::failed;
  };

  std::vector<std::string> recipients;
  if (words[w + 3][0] == '-') {
    if (!spool_read_recipients_file(words[w + 3].substr(1), recipients))
      return give_up("Failed to get recipient list");
  } else {
    recipients.assign(words.begin() + static_cast<long>(w) + 3, words.end());
  }
  if (recipients.empty()) return give_up("No recipients specified!");
  for (const std::string& r : recipients) control->printf("R %s\n", spool_unquote(r).c_str());

  // Only a complete control file is renamed into place, and only then is the number used up.
  if (!control->close() || !platform::rename_file(temp_path, control_path)) {
    platform::remove_file(temp_path);
    platform::remove_file(data_path);
    show_failure("Cannot write control file.");
    return SpoolStatus::failed;
  }
  write_sequence(dir, spool_next_sequence(n));
  return SpoolStatus::queued;
}

}  // namespace orv
