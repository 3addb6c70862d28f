#pragma once

#include <ostream>

namespace cli {

// The command's standard output: kept until finishOutput writes it, so that a failure is seen
// with its reason. Both streams are made when first used: the standard streams of <iostream>
// would be set up by every run, with the locale they need, though a build that succeeds
// writes nothing.
std::ostream& out();

// Standard error, unbuffered: each piece goes at once to C's stderr, in order with what is
// written there through C's stdio.
std::ostream& err();

// Called first thing: a standard stream the caller closed is taken by a stand-in, so no file
// the command opens can end up as its standard output; output to a closed standard output
// then fails and is reported by finishOutput.
void prepareStandardStreams();

// Flushes and closes standard output. True when everything written reached it; otherwise says
// so with the reason on standard error (in the built-in English texts) and returns false.
bool finishOutput();

} // namespace cli
