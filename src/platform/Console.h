#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The standard streams and the terminal of a command-line program.

// Gives every closed standard stream a stand-in, so that no file the program opens later takes
// its place: input reads nothing, and output to a closed standard output fails as writing to it
// would. True when standard output was closed.
bool standInForClosedStreams();

// Writes all of `data` to standard output, unbuffered; 0 or the reason (an errno value).
int writeStandardOutput(std::string_view data);

// Closes standard output at the end of the program; 0 or the reason of a deferred write error.
int closeStandardOutput();

// True when `stream` is a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);

// The rows of the terminal `stream` shows; 0 when it does not say.
int terminalRows(std::FILE* stream);

// From now on an interrupt (Ctrl+C) or a request to terminate sets `flag` instead of ending the
// program: SIGINT and SIGTERM on POSIX, the console's control events on Windows. The flag must
// live until the program ends.
void stopOnTermination(std::atomic<bool>* flag);

// The program's arguments in UTF-8, its name first. POSIX passes them on as they came; Windows
// hands `main` its arguments in the ANSI code page, where a name outside it is lost, so there
// they are read again from the wide command line.
std::vector<std::string> commandLineArguments(int argc, char* argv[]);

} // namespace platform
