#pragma once
// Wake-up for message loops that wait for a started program.
//
// A loop that sleeps in poll() until input or a timer adds this descriptor to its set: it
// becomes readable whenever a child of the program ends, so the caller's next IsTask check runs
// at once rather than at the next timer tick. The first call installs the SIGCHLD handler
// (restarting interrupted calls). -1 if the descriptor cannot be made.

namespace platform {

int child_exit_fd();
// Empties the descriptor after poll() reported it readable; true when a child had ended since
// the last drain.
bool drain_child_exit_fd();

}  // namespace platform
