// A mailcap file read, saved and read again gives the same entries (but for the blank the
// writer puts before a command), and saving those writes the same bytes; the lookups run over
// whatever was read.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "mime/fatal_error.h"
#include "mime/mailcap_database.h"
#include "mime/mailcap_reader.h"
#include "mime/mailcap_writer.h"
#include "mime/mime_text.h"
#include "platform/fs/dos_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

[[noreturn]] void throw_exit(std::string_view) { throw orv_fuzz::ProgramExit{1}; }

std::string save(const mime::MailcapDatabase& db, const std::string& path) {
  auto out = platform::DosFile::open(path, "wt");
  ORV_FUZZ_CHECK(out && mime::write_mailcap(db, *out) && out->close(), "saving failed");
  return orv_fuzz::read_file(path);
}

// What the writer cannot keep: an entry longer than the reader takes, or a run of "#" too
// long for any cut of a continued line to avoid starting a line with it.
bool writable(const mime::MailcapEntry& e) {
  std::string line = mime::mailcap_line(e);
  return line.size() < mime::kMailcapEntryMax &&
         line.find(std::string(mime::kMailcapLineMax - 3, '#')) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mime::set_fatal_handler(throw_exit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = orv_fuzz::scratch_file("mailcap");
  orv_fuzz::write_file(file, std::string_view(reinterpret_cast<const char*>(data), size));
  mime::MailcapDatabase db;
  try {
    mime::load_mailcap_file(file, db);
  } catch (const orv_fuzz::ProgramExit&) {
    return 0;  // "Mailcap entry to long!" ends the program, as it should
  }
  for (const mime::MailcapEntry& e : db.entries)
    if (!writable(e)) return 0;

  std::string saved = save(db, orv_fuzz::scratch_file("saved"));
  mime::MailcapDatabase back;
  try {
    mime::load_mailcap_file(orv_fuzz::scratch_file("saved"), back);
  } catch (const orv_fuzz::ProgramExit&) {
    orv_fuzz::fail("a saved mailcap file ends the reader");
  }
  // The one change saving makes: the blank the writer puts after the type's ";".
  for (mime::MailcapEntry& e : db.entries) {
    if (!e.is_comment() && e.command && !e.command->empty() &&
        !mime::is_white(static_cast<unsigned char>((*e.command)[0])))
      e.command = " " + *e.command;
  }
  if (back.entries != db.entries) {
    std::fprintf(stdout, "saved:\n%s\n", saved.c_str());
    orv_fuzz::fail("a saved mailcap file reads back different entries");
  }
  ORV_FUZZ_CHECK(save(back, orv_fuzz::scratch_file("again")) == saved, "saving twice differs");

  for (const char* type : {"text/plain", "image/gif", "application/octet-stream", "#"})
    back.find_entry_for_type(type);
  return 0;
}
