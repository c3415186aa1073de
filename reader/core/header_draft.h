#pragma once
// The text fields of a message while its header is being read. The folder reader fills one
// draft per message and packs it into the MessageHeader once, instead of repacking the record
// for every field.

#include <array>
#include <string>

#include "reader/core/message_header.h"

namespace orv {

struct HeaderDraft {
  std::array<std::string, header_field_count> text;

  std::string& operator[](HeaderField f) { return text[static_cast<size_t>(f)]; }
  const std::string& operator[](HeaderField f) const { return text[static_cast<size_t>(f)]; }
  void clear() {
    for (auto& t : text) t.clear();
  }
  void load(const MessageHeader& header);   // the record's current texts
  void store(MessageHeader& header) const;  // packs the texts into the record
};

}  // namespace orv
