// tarvplay, the MIME viewer.
#include "mime/viewer/viewer_main.h"

int main(int argc, char** argv) { return mime::viewer::tarvplay_main(argc, argv); }
