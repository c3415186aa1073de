#pragma once
// What the index keeps of the threads of the open folder while it is sorted by thread: the tree
// of each position and which threads are collapsed (thread_view.h works on it).

#include <cstdint>
#include <string>
#include <vector>

#include "reader/core/threads.h"

namespace orv {

struct ThreadView {
  std::vector<ThreadLink> links;        // by position
  std::vector<uint8_t> collapsed;       // by position; set on the roots of collapsed threads
  int order_stamp = -1;                 // the folder's order_changes it was built for
  int scan_stamp = -1;                  // the folder's read_count it was built for
  std::string folder_name;              // the folder it was built for
  std::vector<uint64_t> collapsed_ids;  // Message-ID hashes of collapsed roots, sorted
};

}  // namespace orv
