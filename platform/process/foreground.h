#pragma once
// The terminal's foreground process group, for handing the terminal to a child. Internal to
// the program start; every call is safe between fork and exec.

namespace platform {

// The descriptor (0, 1 or 2) of the controlling terminal when this program's process group is
// its foreground group, else -1.
int foreground_terminal_fd();

// Makes `group` the foreground process group of the terminal `fd`; SIGTTOU, which a background
// caller would get, is held off meanwhile.
bool set_foreground_group(int fd, int group);

}  // namespace platform
