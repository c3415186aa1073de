#include "reader/core/folder_state.h"

namespace orv {

FolderState folder_state;

}  // namespace orv
