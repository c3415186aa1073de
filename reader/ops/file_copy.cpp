/*
 * Copies text from one file to another in bounded pieces, with one loop shared by both entry
 * points. They differ in what a failure means: copy_file opens and closes both ends itself and
 * returns 1, while append_file writes to a stream its caller keeps open and ends the program when
 * a write fails.
 */
#include "reader/ops/file_copy.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fs/dos_path.h"
#include "reader/core/exitprog.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

void report_perror(std::string_view name) {
  terminal_printf("Perror: %s: %s\n\r", platform::native_path(name).c_str(), std::strerror(errno));
}

// Copies `in` to `out` line by line in pieces; false when a write failed.
bool copy_pieces(platform::DosFile& in, platform::DosFile& out) {
  // One string serves every piece, so memory stays bounded however large the file is. A short
  // write counts as a failure.
  std::string piece;
  for (;;) {
    piece.clear();
    if (!in.gets(piece, copy_piece_size)) return true;
    if (out.write(piece) != piece.size()) return false;
  }
}

}  // namespace

int copy_file(TextScreen& screen, std::string_view from, std::string_view to) {
  auto in = platform::DosFile::open(from, "r");
  if (!in) {
    screen.show_error("Could not open file %s.", platform::native_path(from).c_str());
    return 1;
  }
  // Opened only after the source, because "w" empties an existing file: a missing source leaves
  // the target as it was.
  auto out = platform::DosFile::open(to, "w");
  if (!out) {
    screen.show_error("Could not open file %s.", platform::native_path(to).c_str());
    return 1;
  }
  if (!copy_pieces(*in, *out)) {
    terminal_printf("\n\rWrite failed to tempfile in copy\n\r");
    report_perror(to);
    out->close();
    return 1;
  }
  // Buffered text may reach the disk only at the close, so its result decides success too.
  if (!out->close()) {
    terminal_printf("\n\rClose failed on tempfile in copy\n\r");
    report_perror(to);
    return 1;
  }
  return 0;
}

int append_file(Reader& reader, platform::DosFile& dest, std::string_view path) {
  auto in = platform::DosFile::open(path, "r");
  if (!in) return 1;
  if (!copy_pieces(*in, dest)) {
    terminal_printf("\n\rWrite failed to tempfile in append\n\r");
    report_perror(path);
    write_failure_exit(reader);
  }
  // Flushed rather than closed, as the caller may go on writing; this brings out a failure of text
  // still buffered.
  if (!dest.flush()) {
    terminal_printf("\n\rClose failed on tempfile in append\n\r");
    report_perror(path);
    write_failure_exit(reader);
  }
  return 0;
}

}  // namespace orv
