#pragma once

namespace cli {

// Called first thing: a standard stream the caller closed is taken by a stand-in, so no file
// the command opens can end up as its standard output; output to a closed standard output
// then fails and is reported by finishOutput. What the command writes to std::cout is kept
// until finishOutput writes it, so a failure is seen with its reason.
void prepareStandardStreams();

// Flushes and closes standard output. True when everything written reached it; otherwise says
// so with the reason on standard error (in the built-in English texts) and returns false.
bool finishOutput();

} // namespace cli
