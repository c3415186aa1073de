#pragma once
// The reader a test works on, fresh for each test.
//
// TRANSITIONAL: it is the shared reader, reset, while units still reach the reader's state by
// their old program-wide names; once none does, each test owns a Reader of its own.

#include "reader/core/reader.h"

namespace orv {

// The terminal port stays: fixtures install theirs before or after taking the reader.
inline Reader& fresh_reader() {
  Reader& reader = shared_reader();
  TerminalPort* port = reader.screen.port;
  reader.folder.mail_file.reset();
  reader = Reader{};
  reader.screen.port = port;
  return reader;
}

}  // namespace orv
