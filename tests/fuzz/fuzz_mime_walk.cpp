// A message file through the MIME walk, then every part it lists decoded into a file as the
// viewer plays or files it. Parts lie inside the file and in order; a message the walk cannot
// finish ends the program, which here ends only this input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "mime/fatal_error.h"
#include "mime/mailcap_database.h"
#include "mime/message_walk.h"
#include "mime/part_file.h"
#include "mime/tarvo.h"
#include "mime/temp_files.h"
#include "platform/fs/dos_path.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

[[noreturn]] void throw_exit(std::string_view) { throw orv_fuzz::ProgramExit{1}; }

mime::MailcapDatabase& walk_mailcap() {
  static mime::MailcapDatabase db = [] {
    std::string path = orv_fuzz::scratch_file("walk.mailcap");
    // No test= fields: the walk must not run commands.
    orv_fuzz::write_file(path,
                         "text/plain; cat %s; copiousoutput\n"
                         "text/html; lynx -dump %s; copiousoutput\n"
                         "image/*; view %s\n"
                         "application/octet-stream; save %s\n"
                         "audio/basic; play %s\n");
    mime::MailcapDatabase d;
    mime::load_mailcap_file(path, d);
    return d;
  }();
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv_fuzz::isolate_environment();
  mime::set_fatal_handler(throw_exit);
  mime::temp_names().init(orv_fuzz::scratch_dir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string message = orv_fuzz::scratch_file("message");
  orv_fuzz::write_file(message, std::string_view(reinterpret_cast<const char*>(data), size));
  mime::Tarvo engine(&walk_mailcap());
  ORV_FUZZ_CHECK(engine.open_input(message), "cannot open the message");
  try {
    std::vector<mime::BodyPart>& parts = mime::walk_message(engine);
    // An encoded enclosed message is walked from a decoded copy: its parts lie in that file.
    std::map<std::string, int64_t> last_start;
    for (const mime::BodyPart& part : parts) {
      std::error_code no_size;
      int64_t file_size =
          part.file_name == message
              ? int64_t(size)
              : int64_t(std::filesystem::file_size(platform::native_path(part.file_name), no_size));
      ORV_FUZZ_CHECK(!no_size, "a part of no file");
      ORV_FUZZ_CHECK(part.start >= 0 && part.start <= file_size, "a part starts outside its file");
      ORV_FUZZ_CHECK(part.end == -1 || (part.end >= part.start && part.end <= file_size),
                     "a part ends outside its file or before its start");
      auto [last, fresh] = last_start.emplace(part.file_name, part.start);
      ORV_FUZZ_CHECK(fresh || part.start >= last->second, "parts of one file out of order");
      last->second = part.start;
      mime::Tarvo player(&walk_mailcap());
      ORV_FUZZ_CHECK(mime::open_part_input(player, part), "cannot open a part");
      mime::write_part_file(player, part, orv_fuzz::scratch_file("part"));
    }
  } catch (const orv_fuzz::ProgramExit&) {
  }
  return 0;
}
