// Whether the program was started by double-clicking it in the Windows shell.
#pragma once

namespace platform {

/// True only on Windows, when the parent process's executable name is exactly "explorer.exe".
bool startedFromExplorer();

}  // namespace platform
