#pragma once
// tarvplay: walks the message file named on the command line (or chosen in a file dialog),
// shows its parts in the display box, and runs until the box is closed. A message file that
// cannot be opened, or a cancelled file dialog, ends the program without a message (status 1).

namespace mime::viewer {

int tarvplay_main(int argc, char** argv);

}  // namespace mime::viewer
