// How the process takes memory from the system.
#pragma once

namespace platform {

/// Gives every large block (a reply body, a long reply head) a mapping of its own that goes back
/// to the system when the block is freed. A run then holds what it uses and no more: without
/// it, the C library of Linux keeps such blocks in its heap once one was freed, and a second
/// exchange's growing buffers leave the heap at twice their size. Nothing to do on Windows,
/// whose heap does this itself.
void returnLargeBlocksWhenFreed();

}  // namespace platform
