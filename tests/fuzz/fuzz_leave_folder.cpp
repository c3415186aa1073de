// An ordinary folder opened, some messages marked deleted (the first input byte says which),
// then left: the folder is rewritten with the kept messages, and read back it must hold
// exactly those, in their order, with their subjects and message ids.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_lines.h"
#include "reader/core/folder_state.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/ops/leavembox.h"
#include "reader/screen/terminal_print.h"
#include "tests/fuzz/exit_throwing_front_end.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string identity(const orv::MessageHeader& m) {
  return std::string(m.subject()) + "|" + std::string(m.message_id());
}

// Where the copier and the folder reader part ways, a message's copy may read back otherwise:
// the copier leaves out every line that begins with "From " or 0x01 0x01, separator or not,
// and ends the header at a line that neither holds ':' nor begins with a blank (giving it an
// empty line), where the reader reads the header on to its empty line. For such messages only
// their place is compared.
bool copy_may_read_otherwise(std::string_view folder, int64_t from, int64_t to) {
  std::string_view text = folder.substr(size_t(from), size_t(to - from));
  bool header = true;
  for (size_t at = text.find('\n'); at != std::string_view::npos && at + 1 < text.size();) {
    size_t end = text.find('\n', at + 1);
    std::string_view line = text.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) header = false;
    // Both read a long line in parts of 511 characters, each a line of its own.
    for (size_t part = 0; part < line.size(); part += orv::folder_line_limit) {
      std::string_view piece = line.substr(part, orv::folder_line_limit);
      if (piece.starts_with("From ") || piece.starts_with("\x01\x01")) return true;
      if (header && piece[0] != ' ' && piece[0] != '\t' &&
          piece.find(':') == std::string_view::npos)
        return true;
    }
    at = end;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& dir = orv_fuzz::prepare_reader_home();
  std::filesystem::create_directories(dir + "/folders");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::take_held_terminal_output();  // what the input before printed, with no terminal to show it
  if (size < 1) return 0;
  orv::Reader reader;
  orv_fuzz::set_reader_home(reader);
  const std::string& dir = orv_fuzz::scratch_dir();
  reader.options.maildir.expanded = dir + "/folders";
  reader.options.receivedmail.expanded = dir + "/folders/received";
  reader.options.sentmail.expanded = dir + "/folders/sent";
  reader.options.alwaysdelete = 1;
  // newmbox sorts the index; the checks below take a message's end from the next one's start,
  // so the index must stay in the order of the file.
  reader.options.sortby = orv::SORT_MAILBOX;
  reader.headers_per_page = 25;
  const std::string path = orv_fuzz::scratch_file("folders/folder");
  orv_fuzz::write_file(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  std::vector<std::string> kept, kept_text;
  try {
    orv::newmbox(reader, path, false);
    if (reader.folder.folder_type != orv::ORDINARY_FOLDER || reader.folder.message_count == 0) {
      orv_fuzz::reset_folder(reader);
      return 0;
    }
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const orv::FolderState& f = reader.folder;
    for (int i = 1; i <= f.message_count; ++i) {
      orv::MessageHeader& m = *f.message(i);
      if (data[0] & (1u << ((i - 1) % 8))) {
        m.status |= orv::DELETED;
        continue;
      }
      int64_t end = i < f.message_count ? f.message(i + 1)->offset : int64_t(bytes.size());
      kept.push_back(copy_may_read_otherwise(bytes, m.offset, end) ? "*" : identity(m));
      kept_text.emplace_back(bytes.substr(size_t(m.offset), size_t(end - m.offset)));
    }
    int left = orv::leave_folder(reader, false, true, false);
    // Nothing to delete leaves the folder as it is ("Folder unchanged.").
    bool unchanged = left == 0 && int(kept.size()) == reader.folder.message_count;
    if (left != 1 && !unchanged)
      orv_fuzz::fail("leaving the folder was not done (" + std::to_string(left) +
                     "): " + reader.screen.error_text);
  } catch (const orv_fuzz::ProgramExit&) {
    orv_fuzz::reset_folder(reader);
    return 0;
  }
  orv_fuzz::reset_folder(reader);
  if (kept.empty()) {
    ORV_FUZZ_CHECK(!std::filesystem::exists(path), "a folder with every message deleted was kept");
    return 0;
  }
  try {
    orv::newmbox(reader, path, false);
  } catch (const orv_fuzz::ProgramExit&) {
    orv_fuzz::fail("the rewritten folder cannot be read");
  }
  std::vector<std::string> back;
  for (int i = 1; i <= reader.folder.message_count; ++i)
    back.push_back(
        kept.size() >= size_t(i) && kept[i - 1] == "*" ? "*" : identity(*reader.folder.message(i)));
  orv_fuzz::reset_folder(reader);
  if (back != kept) {
    for (size_t i = 0; i < std::max(kept.size(), back.size()); ++i) {
      if (i < kept.size() && i < back.size() && kept[i] == back[i]) continue;
      std::fprintf(stderr, "message %zu: kept \"%s\", read back \"%s\"\n%s\n", i + 1,
                   i < kept.size() ? kept[i].c_str() : "", i < back.size() ? back[i].c_str() : "",
                   i < kept_text.size() ? kept_text[i].c_str() : "");
    }
    orv_fuzz::fail("the rewritten folder holds other messages than were kept");
  }
  return 0;
}
