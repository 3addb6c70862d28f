#pragma once

// The updater program: it lies in the configurator's own folder, is started with no arguments
// and reads the update job (kJobFileName) from its own folder.
namespace update {

#ifdef _WIN32
inline constexpr const char* kUpdaterProgram = "Ethernet_Update.exe";
#else
inline constexpr const char* kUpdaterProgram = "Ethernet_Update";
#endif

} // namespace update
