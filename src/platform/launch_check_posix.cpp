#include "platform/launch_check.h"

namespace platform {

// Only the Windows shell starts console programs by double-click.
bool startedFromExplorer() { return false; }

}  // namespace platform
