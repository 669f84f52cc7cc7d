#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void returnLargeBlocksWhenFreed() {
  // A fixed threshold also stops the library from raising it each time a mapped block is freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

}  // namespace platform
