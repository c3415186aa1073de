// A folder file opened as the reader opens it (newmbox), as an ordinary folder or as the
// incoming mailbox (the first input byte says which, and how many threads): read in parts on
// several threads it must give exactly the index, and for the incoming mailbox exactly the
// private copy, that reading it from top to bottom gives.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/dos_path.h"
#include "reader/core/exitprog.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_print.h"
#include "tests/fuzz/exit_throwing_front_end.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// What one reading gave, in a form that compares whole: equality covers all three members, so a
// reading that ended the program matches only another that did.
struct Scan {
  std::vector<std::string> index;
  std::string copy;
  bool ended = false;
  bool operator==(const Scan&) const = default;
};

Scan read(orv::Reader& reader, const std::string& path, int threads, int64_t min_part) {
  orv_fuzz::reset_folder(reader);
  reader.scan_settings.threads = threads;
  reader.scan_settings.min_part_bytes = min_part;
  Scan s;
  try {
    orv::newmbox(reader, path, false);
  } catch (const orv_fuzz::ProgramExit&) {
    s.ended = true;
    return s;
  }
  const orv::FolderState& f = reader.folder;
  char buf[160];
  std::snprintf(buf, sizeof buf, "messages %d size %lld type %d", f.message_count,
                (long long)f.mailfile_size, int(f.folder_type));
  s.index.push_back(buf);
  for (int i = 1; i <= f.message_count; ++i) {
    const orv::MessageHeader& m = *f.message(i);
    std::snprintf(buf, sizeof buf, "%d %d %04x %d %d %d %lld %d-%d-%d %d:%d %lld", m.index_number,
                  m.lines, unsigned(m.status), m.encrypted, m.exit_disposition, m.content_kind,
                  (long long)m.offset, m.received_year, m.received_month, m.received_day,
                  m.received_hour, m.received_minute, (long long)m.time_sent);
    std::string line = buf;
    for (size_t k = 0; k < orv::header_field_count; ++k)
      line += "|" + std::string(m.texts.get(orv::HeaderField(k)));
    s.index.push_back(line);
  }
  if (f.folder_type == orv::INCOMING_MAILBOX)
    s.copy = orv_fuzz::read_file(platform::native_path(f.temp_file_name));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& dir = orv_fuzz::set_up_reader_home(orv_fuzz::kept_reader());
  std::filesystem::create_directories(dir + "/folders");
  orv_fuzz::kept_reader().headers_per_page = 25;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::take_held_terminal_output();  // what the input before printed, with no terminal to show it
  if (size < 1) return 0;
  orv::Reader& reader = orv_fuzz::kept_reader();
  bool incoming = data[0] & 1;
  int threads = 2 + (data[0] >> 1) % 7;
  std::string path = incoming ? reader.paths.incoming_mailbox : orv_fuzz::scratch_file("folders/f");
  orv_fuzz::write_file(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  Scan sequential = read(reader, path, 1, int64_t(1) << 40);
  if (incoming)
    orv_fuzz::write_file(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  Scan parts = read(reader, path, threads, 1);
  ORV_FUZZ_CHECK(parts == sequential, "reading in parts differs from reading from top to bottom");
  orv_fuzz::reset_folder(reader);
  return 0;
}
