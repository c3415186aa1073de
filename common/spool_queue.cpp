/*
 * Turns the control files of a directory into a queue ordered by queueing time, and works on
 * single entries by their number. scan() keeps a summary of each file; spool_sending_words() opens
 * the file again because SpoolEntry does not hold every recipient. spool_note_attempt() changes
 * only the file, so the list shows the new count after the next scan. remove() takes an entry out
 * of the list and off the disk.
 */
#include "common/spool_queue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/spool_names.h"
#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"

namespace orv {

namespace {

// Control lines are "X value"; a line end of either kind goes. Lines are read whole: cutting a
// long address would turn its tail into a line of its own.
bool next_control_line(platform::DosFile& file, std::string& line_r) {
  line_r.clear();
  if (!file.gets(line_r)) return false;
  while (!line_r.empty() && (line_r.back() == '\n' || line_r.back() == '\r')) line_r.pop_back();
  return true;
}

// Skips the letter and the blank after it; "R" and "R " both give an empty value.
std::string line_value(const std::string& line) { return line.size() > 2 ? line.substr(2) : ""; }

}  // namespace

int spool_parse_control_file(const std::string& path, SpoolEntry& entry_r,
                             const SpoolReport& report) {
  auto file = platform::DosFile::open(path, "r");
  if (!file) return 0;
  // Reset only after the file is open: a return of 0 leaves entry_r alone, while -1 leaves it
  // partly filled.
  entry_r = SpoolEntry{};
  entry_r.sequence = spool_sequence_from_path(path);
  std::string line;
  while (next_control_line(*file, line)) {
    if (line.empty()) continue;
    switch (line[0]) {
      case 'A':
        entry_r.relay = line_value(line);
        break;
      case 'F':
        entry_r.sender = line_value(line);
        break;
      case 'R':
        // With recipients a, b and c, first_recipient stays a and more_recipients ends as c.
        if (entry_r.first_recipient.empty()) {
          entry_r.first_recipient = line_value(line);
        } else {
          entry_r.more_recipients = line_value(line);
        }
        break;
      case 'T':
        entry_r.queued_time = static_cast<int32_t>(std::atol(line_value(line).c_str()));
        break;
      case 'N':
        entry_r.attempts = std::atoi(line_value(line).c_str());
        break;
      default: {
        char text[64];
        std::snprintf(text, sizeof text, "Unknown datatype '%c' in control file ", line[0]);
        report(text + path + "\n");
        return -1;
      }
    }
  }
  return 1;
}

bool SpoolQueue::scan(const std::string& dir, const SpoolReport& report) {
  entries_.clear();
  std::vector<platform::DirEntry> listing;
  platform::list_directory(dir, "*", listing);
  bool found = false;
  std::vector<std::pair<std::string, SpoolEntry>> named;
  for (const platform::DirEntry& e : listing) {
    if (e.is_directory || !spool_is_control_name(e.name)) continue;
    // Set before parsing, so a malformed control file still counts as found.
    found = true;
    SpoolEntry entry;
    if (spool_parse_control_file(dir + "/" + e.name, entry, report) == 1)
      named.emplace_back(e.name, std::move(entry));
  }
  // The listing comes sorted by name, which is not queueing order once numbers turn negative.
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
    // By name c-032768 comes before c0032767, though its number follows it; the time puts them
    // right. The sort is stable, so equal times keep the order of the listing.
    return a.second.queued_time < b.second.queued_time;
  });
  for (auto& [name, entry] : named) entries_.push_back(std::move(entry));
  return found;
}

bool SpoolQueue::remove(const std::string& dir, int16_t n) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [n](const SpoolEntry& e) { return e.sequence == n; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  // The control file goes first: a stop between the two leaves a data file that no scan queues,
  // not an entry without its message.
  platform::remove_file(spool_control_name(dir, n));
  platform::remove_file(spool_data_name(dir, n));
  return true;
}

int spool_sending_words(const std::string& dir, int16_t n, std::vector<std::string>& words_r) {
  auto file = platform::DosFile::open(spool_control_name(dir, n), "r");
  if (!file) return 1;
  std::vector<std::string> relay, sender, recipients;
  std::string line;
  while (next_control_line(*file, line)) {
    if (line.empty()) continue;
    switch (line[0]) {
      case 'A':
        relay.push_back(line_value(line));
        break;
      case 'F':
        sender.push_back(line_value(line));
        break;
      case 'R':
        recipients.push_back(line_value(line));
        break;
      case 'T':
      case 'N':
        break;
      default:
        // words_r has not been touched yet, here or when the file cannot be opened.
        return 2;
    }
  }
  // A missing relay or sender stays as an empty word, so the recipients begin at the fifth word
  // either way. If A or F is repeated, the last one counts.
  words_r = {"sendmail", spool_data_name(dir, n), relay.empty() ? "" : relay.back(),
             sender.empty() ? "" : sender.back()};
  words_r.insert(words_r.end(), recipients.begin(), recipients.end());
  return 0;
}

bool spool_note_attempt(const std::string& dir, int16_t n, int attempts) {
  const std::string path = spool_control_name(dir, n);
  auto in = platform::DosFile::open(path, "r");
  if (!in) return false;
  std::string text, line;
  while (next_control_line(*in, line)) {
    // The old count is dropped here and the new one added at the end, so the file has a single N
    // line.
    if (!line.empty() && line[0] != 'N') text += line + "\n";
  }
  in.reset();
  text += "N " + std::to_string(attempts) + "\n";
  // Renamed into place whole: a scan never sees a control file half written.
  const std::string temp = spool_control_temp_name(dir, n);
  platform::remove_file(temp);
  auto out = platform::DosFile::open(temp, "w");
  if (!out) return false;
  bool ok = out->puts(text);
  // close() stands first so that it runs even after a failed puts(); the rename needs both to
  // succeed.
  ok = out->close() && ok;
  if (ok) ok = platform::rename_file(temp, path);
  if (!ok) platform::remove_file(temp);
  return ok;
}

}  // namespace orv
