#pragma once
// TRANSITIONAL, the whole header: the TextScreen members of the same names working on
// shared_text_screen(), for callers not yet passed a screen; and the key names.

#include "reader/screen/key_names.h"

namespace orv {

int read_key();
bool key_sequence_pending();
void raise_interrupt();

}  // namespace orv
