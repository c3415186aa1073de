#pragma once
// The reader a test works on, fresh for each test.
//
// TRANSITIONAL: it is the shared reader, reset, while units still reach the reader's state by
// their old program-wide names; once none does, each test owns a Reader of its own.

#include "reader/core/reader.h"

namespace orv {

inline Reader& fresh_reader() {
  Reader& reader = shared_reader();
  reader.folder.mail_file.reset();
  reader = Reader{};
  return reader;
}

}  // namespace orv
