/*
 * Decodes one body part from the engine's input into a file, once open_part_input has placed that
 * input and set the header's encoding. The budget is counted from where the input stands at the
 * call, so nothing may read from it in between.
 */
#include "mime/part_file.h"

#include <algorithm>
#include <cstdio>

#include "mime/fatal_error.h"
#include "mime/transfer_decode.h"

namespace mime {

bool write_part_file(Tarvo& engine, const BodyPart& part, std::unique_ptr<platform::DosFile> out) {
  if (!out) fatal_error("Can't create temporary file");
  // An empty part's end can stand before the input position; that must not read as "no end".
  int64_t budget =
      part.end < 0 ? -1 : std::max<int64_t>(0, part.end - engine.position.input->tell());
  int64_t size = decode_body(*engine.position.input, *out, engine.header.encoding, budget);
  // The error state is read before close(), and close() still runs when it is set because it is
  // tested first.
  bool failed = out->error();
  if (!out->close() || failed) fatal_error("Can't write temporary file");
  return size == 0;
}

bool write_part_file(Tarvo& engine, const BodyPart& part, std::string_view file_name) {
  return write_part_file(engine, part, platform::DosFile::open(file_name, "wb"));
}

bool open_part_input(Tarvo& engine, const BodyPart& part) {
  if (!engine.open_input(part.file_name)) return false;
  engine.position.input_name = part.file_name;
  engine.header.encoding = part.encoding;
  engine.header.content_type = part.content_type;
  engine.header.parameters = part.parameters;
  return engine.position.input->seek(part.start, SEEK_SET);
}

}  // namespace mime
