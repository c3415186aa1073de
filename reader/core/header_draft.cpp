/*
 * Moves the text fields between record and draft, both indexed by HeaderField value; store hands
 * all of them over in a single assign.
 */
#include "reader/core/header_draft.h"

namespace orv {

void HeaderDraft::load(const MessageHeader& header) {
  for (size_t i = 0; i < header_field_count; ++i)
    text[i] = std::string(header.texts.get(static_cast<HeaderField>(i)));
}

void HeaderDraft::store(MessageHeader& header) const {
  std::array<std::string_view, header_field_count> views;
  for (size_t i = 0; i < header_field_count; ++i) views[i] = text[i];
  header.texts.assign(views);
}

}  // namespace orv
