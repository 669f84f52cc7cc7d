#include "platform/memory.h"

namespace platform {

// The Windows heap gives blocks of more than half a megabyte pages of their own already.
void returnLargeBlocksWhenFreed() {}

}  // namespace platform
