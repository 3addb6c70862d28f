#include "platform/Console.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

std::atomic<bool>* g_stopFlag = nullptr;

extern "C" void onStopSignal(int) {
    if (g_stopFlag != nullptr) {
        g_stopFlag->store(true);
    }
}

} // namespace

bool standInForClosedStreams() {
    bool outputWasClosed = false;
    // open(2) takes the lowest free descriptor: each stand-in lands where its stream was.
    if (!isOpen(STDIN_FILENO)) {
        (void)::open("/dev/null", O_RDONLY);
    }
    if (!isOpen(STDOUT_FILENO)) {
        outputWasClosed = true;
        // Writes to /dev/full fail with ENOSPC, so lost output is noticed. If descriptor 0 is
        // still free, /dev/full lands there and /dev/null then takes 1.
        if (::open("/dev/full", O_WRONLY) != STDOUT_FILENO) {
            (void)::open("/dev/null", O_WRONLY);
        }
    }
    if (!isOpen(STDERR_FILENO)) {
        (void)::open("/dev/null", O_WRONLY);
    }
    return outputWasClosed;
}

int writeStandardOutput(std::string_view data) {
    return writeAll(STDOUT_FILENO, data) ? 0 : errno;
}

int closeStandardOutput() {
    // EBADF means the stream was already closed; after EINTR, Linux has already released the
    // descriptor.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR && errno != EBADF) {
        return errno;
    }
    return 0;
}

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

int terminalRows(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_row;
}

void stopOnTermination(std::atomic<bool>* flag) {
    // Set before the handlers are installed, so the first signal finds it. The flag must outlive
    // them.
    g_stopFlag = flag;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::vector<std::string> commandLineArguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace platform
