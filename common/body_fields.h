#pragma once
// The header fields that say how a body is written, Content-Type and
// Content-Transfer-Encoding, gathered from a header block line by line and each unfolded over
// its continuation lines (the values keep what follows the colon, blanks included).

#include <string>
#include <string_view>

namespace orv {

struct BodyFields {
  std::string content_type, transfer_encoding;

  // One line of the header block, its line end removed.
  void note(std::string_view line);

 private:
  enum class Field { none, content_type, transfer_encoding };
  Field continuing_ = Field::none;
};

}  // namespace orv
