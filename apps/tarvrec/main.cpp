// tarvrec, the MIME composer.
#include "mime/composer/composer_main.h"

int main(int argc, char** argv) { return mime::composer::tarvrec_main(argc, argv); }
