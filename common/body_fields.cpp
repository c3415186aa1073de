/*
 * Picks two fields out of a header block, with continuing_ remembering from line to line which of
 * them a folded line belongs to, so lines must come in their order in the header.
 */
#include "common/body_fields.h"

#include <cctype>

namespace orv {

namespace {

// Lowers only the line's letters, so lower_name must already be in lower case.
bool starts_blind(std::string_view line, std::string_view lower_name) {
  if (line.size() < lower_name.size()) return false;
  for (size_t i = 0; i < lower_name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != lower_name[i]) return false;
  return true;
}

constexpr std::string_view type_name = "content-type:";
constexpr std::string_view encoding_name = "content-transfer-encoding:";

}  // namespace

void BodyFields::note(std::string_view line) {
  if (line.starts_with(' ') || line.starts_with('\t')) {
    if (continuing_ == Field::content_type) content_type.append(line);
    if (continuing_ == Field::transfer_encoding) transfer_encoding.append(line);
    return;
  }
  // Forgets the last field first, or the folded lines of a Subject would be added to it.
  continuing_ = Field::none;
  if (starts_blind(line, type_name)) {
    continuing_ = Field::content_type;
    content_type.assign(line.substr(type_name.size()));
  } else if (starts_blind(line, encoding_name)) {
    continuing_ = Field::transfer_encoding;
    transfer_encoding.assign(line.substr(encoding_name.size()));
  }
}

}  // namespace orv
