#pragma once
// The whole-text search of '//': what the pager shows of each message (decoded header words,
// bodies with their transfer encoding and character set undone) is tested against a pattern,
// in the order from message `first` to the last and then round from the first to `first - 1`.
// The folder is searched in parts on several threads, as it is read; the answer is the one a
// search from `first` on, message by message, would give.

#include "reader/core/folder_state.h"
#include "reader/ops/case_blind_match.h"

namespace orv {

struct TextSearchOutcome {
  int found = 0;   // the first message that holds the pattern, 0 when none
  int failed = 0;  // the first message, before any found, whose place could not be read
};

// threads 0: as many as the machine has, up to a few.
TextSearchOutcome find_in_text(const FolderState& folder, const CaseBlindMatcher& matches,
                               int first, int threads = 0);

}  // namespace orv
