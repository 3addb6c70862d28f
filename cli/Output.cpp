#include "Output.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "platform/Console.h"
#include "util/HotPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <sstream>

namespace cli {

namespace {

bool g_stdoutWasClosed = false;
std::stringbuf* g_output = nullptr; // made by the first out()

// Writes everything to standard output; 0 or the reason it could not.
TESSARON_HOT int writeOut(const std::string& data) {
    return platform::writeStandardOutput(data);
}

} // namespace

TESSARON_HOT void prepareStandardStreams() {
    g_stdoutWasClosed = platform::standInForClosedStreams();
}

std::ostream& out() {
    static std::stringbuf buffer;
    static std::ostream stream(&buffer);
    g_output = &buffer;
    return stream;
}

std::ostream& err() {
    // What std::cerr writes through: each character goes to C's stderr at once.
    static __gnu_cxx::stdio_sync_filebuf<char> buffer(stderr);
    static std::ostream stream(&buffer);
    return stream;
}

TESSARON_HOT bool finishOutput() {
    int error = g_output != nullptr ? writeOut(g_output->str()) : 0;
    // anything written through C's stdio instead
    if (std::fflush(stdout) != 0 && error == 0) {
        error = errno;
    }
    if (std::ferror(stdout) && error == 0) {
        error = EIO;
    }
    if (error == 0) {
        error = platform::closeStandardOutput(); // a deferred write error (network file systems)
    }
    if (error == 0) {
        return true; // a closed standard output that nothing was written to is no failure
    }
    if (g_stdoutWasClosed) {
        error = EBADF;
    }
    const lang::StringTable& table = lang::englishTable();
    err() << table.text(lang::added::kOutputNotWritten) << table.text(lang::added::kReasonSeparator)
          << std::strerror(error) << std::endl;
    return false;
}

} // namespace cli
