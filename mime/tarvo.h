#pragma once
// The engine object: one per message walked and one per part played or filed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mime/delimiter_line.h"
#include "mime/mailcap_entry.h"
#include "platform/fs/dos_file.h"
#include "platform/text/transfer_encoding.h"

namespace mime {

using platform::text::TransferEncoding;
class MailcapDatabase;
struct Tarvo;

// One playable body part found by the walk.
struct BodyPart {
  BodyPart();
  ~BodyPart();
  BodyPart(BodyPart&&) noexcept;
  BodyPart& operator=(BodyPart&&) noexcept;

  std::string file_name;    // the message file, or "Unknown"
  std::string kept_file;    // data file of a part started without waiting; empty when none
  std::string header_text;  // "MM_HEADERS=\n" and the part's header block
  int64_t start = 0;        // first body byte (or the header block, for the text fallback)
  int64_t end = -1;  // line break before the delimiter line ending the body, end of file, or -1
  MailcapEntry entry;
  TransferEncoding encoding = TransferEncoding::identity;
  int document_number = 0;
  int part_number = 0;
  char mode = 'M';  // 'P' parallel, 'A' alternative, 'M' otherwise
  long task = -1;   // task of a part started without waiting
  std::unique_ptr<Tarvo> kept_engine;
  // What the entry's command and out-filter substitute for "%t" and "%{name}", as the walk
  // found them: the engine that plays the part starts with these.
  std::optional<std::string> content_type;
  std::vector<std::pair<std::string, std::string>> parameters;  // only the names asked for
};

// Where the walk stands: the input and the multipart bodies open in it. An encoded enclosed
// message is walked from a position of its own, and the outer one put back after.
struct WalkPosition {
  std::unique_ptr<platform::DosFile> input;  // read as binary
  std::optional<std::string> input_name;
  std::vector<std::string> delimiters;  // of the open multipart bodies, outermost first
  DelimiterLine last_delimiter;         // the one that ended the latest body or header block

  // Multipart bodies open.
  int depth() const { return static_cast<int>(delimiters.size()); }
};

// What the latest header block said.
struct EntityHeader {
  std::optional<std::string> content_type;  // lower case, no parameters
  std::optional<std::string> encoding_name;
  TransferEncoding encoding = TransferEncoding::identity;       // from encoding_name
  std::string text;                                             // "MM_HEADERS=\n" and the block
  std::vector<std::pair<std::string, std::string>> parameters;  // oldest first
  std::string default_boundary;
};

// The place in the message the next part found is listed at.
struct PartPlace {
  bool parallel = false;     // inside a multipart/parallel
  bool alternative = false;  // inside a multipart/alternative
  int document_number = 1;
  int part_number = 1;
};

struct Tarvo {
  // Uses the program's shared mailcap database unless one is given.
  explicit Tarvo(MailcapDatabase* mailcap = nullptr);

  MailcapDatabase* mailcap;
  WalkPosition position;
  EntityHeader header;
  PartPlace place;
  int nesting = 0;        // enclosed messages and multiparts being walked
  int decoded_walks = 0;  // encoded enclosed messages being walked from their decoded copy
  // A multipart body was left open by the end of the input or closed by an enclosing one.
  bool incomplete = false;
  std::vector<BodyPart> parts;

  // Opens `file_name` for reading as the input. False when it cannot be opened.
  [[nodiscard]] bool open_input(const std::string& file_name);
};

}  // namespace mime
