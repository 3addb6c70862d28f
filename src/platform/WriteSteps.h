#pragma once

namespace platform {

// Seams of the writers that replace files, for tests that stop a process at each step of a
// write (as a power cut or a kill would) and for the fallback of file systems that cannot
// exchange two folders. The program sets none of them.

// Called at each step of a write that replaces files (platform::writeFilesAtomic,
// platform::replaceFolderFiles), with the step's name, when set; nullptr: none (the default).
using WriteStepHook = void (*)(const char* step);
void setWriteStepHook(WriteStepHook hook);

// With `false`, replaceFolderFiles behaves as on a file system that cannot exchange two
// folders and renames the files into place one by one. True by default.
void setFolderExchangeAvailable(bool available);

// For the writers: the hook's call, and whether to try the exchange.
void writeStep(const char* step);
bool folderExchangeAvailable();

} // namespace platform
