#include "reader/screen/screen_size.h"

namespace orv {

int LINES = 25;
int COLUMNS = 80;

}  // namespace orv
