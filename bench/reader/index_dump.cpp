// Prints the message index newmbox builds for a folder, one line per message, so that a change
// meant only to make reading faster can be checked to give the same index on a large folder.
//
// usage: index_dump ordinary|incoming FOLDER WORKDIR > index.txt
// The incoming mode also appends the private copy's size and checksum.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fs/dos_file.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  using namespace orv;
  if (argc != 4) {
    std::fprintf(stderr, "usage: index_dump ordinary|incoming FOLDER WORKDIR\n");
    return 2;
  }
  std::string mode = argv[1], folder = argv[2], work = argv[3];
  Reader reader;
  reader.environment = Environment::of(nullptr);  // the one it was started with
  reader.paths.user_name = "dump";
  reader.paths.home_dir = work;
  reader.paths.mail_home = work + "/none";
  reader.options.tmpdir.expanded = work + "/tmp/";
  fs::create_directories(work + "/tmp");
  reader.paths.incoming_mailbox = mode == "incoming" ? folder : work + "/not-the-folder";
  newmbox(reader, folder, false);
  const FolderState& f = reader.folder;
  std::printf("messages %d size %lld current %d\n", f.message_count, (long long)f.mailfile_size,
              f.current);
  for (int i = 1; i <= f.message_count; ++i) {
    const MessageHeader& m = *f.message(i);
    std::printf("%d %d %04x %d %d %lld %d-%d-%d %d:%d %lld e%d k%d", m.index_number, m.lines,
                unsigned(m.status), m.encrypted, m.status_changed, (long long)m.offset,
                m.received_year, m.received_month, m.received_day, m.received_hour,
                m.received_minute, (long long)m.time_sent, m.encrypted, m.content_kind);
    for (size_t k = 0; k < header_field_count; ++k)
      std::printf("|%s", std::string(m.texts.get(HeaderField(k))).c_str());
    std::printf("\n");
  }
  if (mode == "incoming") {
    auto copy = platform::DosFile::open(f.temp_file_name, "rb");
    unsigned long long sum = 0, n = 0;
    std::string block(1 << 16, '\0');
    while (size_t got = copy ? copy->read(block.data(), block.size()) : 0) {
      for (size_t i = 0; i < got; ++i) sum = sum * 131 + static_cast<unsigned char>(block[i]);
      n += got;
    }
    std::printf("copy %llu bytes, checksum %llx\n", n, sum);
  }
  return 0;
}
