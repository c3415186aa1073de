#pragma once
// A full scan of a large folder read in parts at the same time, one thread per part, giving the
// index (and for the incoming mailbox the private copy) that reading it from top to bottom
// gives.
//
// Each part is scanned into a record list of its own; the lists are then joined in order. For
// the incoming mailbox a first pass finds each part's records and the size of its piece of the
// copy, a second writes the pieces at their places in the copy.
//
// Contract: scan_in_parts returns `sequential` when the folder must be read from top to bottom
// instead (an MMDF separator was met) and has then changed nothing in the folder state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/dos_file.h"
#include "reader/core/folder_state.h"

namespace orv {

struct ParallelScanSettings {
  int64_t min_part_bytes = int64_t(32) << 20;  // a folder is read in parts of at least this
  int max_threads = 8;
  int threads = 0;  // 0: from the machine; else this many, for tests
};

// How many parts a full scan of a folder of `size` bytes is read in; 1 means from top to bottom.
int scan_parts_for(const ParallelScanSettings& settings, int64_t size);

enum class PartsOutcome { scanned, not_a_folder, sequential, copy_failed };

struct PartsRequest {
  const platform::DosFile* folder = nullptr;
  std::vector<int64_t> starts;  // of the parts; the last part runs to the end of the file
  int64_t size = 0;             // of the folder when the parts were cut
  bool incoming = false;
  platform::DosFile* copy = nullptr;  // incoming: the private copy, written from 0
  // Called on the calling thread, at most every 50 ms, with the messages found so far.
  std::function<void(int)> progress;
};

struct PartsResult {
  int64_t folder_end = 0;  // position after the last block read, as the sequential scan has it
  // copy_failed: the error, the copy offset of the piece that failed and a line of it.
  int error = 0;
  int64_t failed_offset = 0;
  std::string failed_line;
};

// Scans the parts and, on success, puts their records into `folder` as messages 1 to n
// (message_count, headers with their 25-slot growth, max_headers).
PartsOutcome scan_in_parts(const PartsRequest& request, FolderState& folder, PartsResult& result_r);

}  // namespace orv
