#include "Output.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "platform/AtomicFile.h"
#include "util/HotPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace cli {

namespace {

bool g_stdoutWasClosed = false;
std::stringbuf* g_output = nullptr; // made by the first out()

TESSARON_HOT bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Writes everything to standard output; 0 or the reason it could not.
TESSARON_HOT int writeOut(const std::string& data) {
    return platform::writeAll(STDOUT_FILENO, data) ? 0 : errno;
}

} // namespace

TESSARON_HOT void prepareStandardStreams() {
    // open(2) takes the lowest free descriptor: each stand-in lands where its stream was.
    if (!isOpen(STDIN_FILENO)) {
        (void)::open("/dev/null", O_RDONLY);
    }
    if (!isOpen(STDOUT_FILENO)) {
        g_stdoutWasClosed = true;
        if (::open("/dev/full", O_WRONLY) != STDOUT_FILENO) {
            (void)::open("/dev/null", O_WRONLY);
        }
    }
    if (!isOpen(STDERR_FILENO)) {
        (void)::open("/dev/null", O_WRONLY);
    }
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
    if (error == 0 && ::close(STDOUT_FILENO) != 0 && errno != EINTR && errno != EBADF) {
        error = errno; // a deferred write error (network file systems)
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
