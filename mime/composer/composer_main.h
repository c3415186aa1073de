#pragma once
// tarvrec: shows the encode box with the output file named on the command line (or none) and
// runs until the box is closed. Status 0 once the body was written, 1 when the box was
// cancelled or the program could not start (no temporary directory, no templates).

namespace mime::composer {

int tarvrec_main(int argc, char** argv);

}  // namespace mime::composer
